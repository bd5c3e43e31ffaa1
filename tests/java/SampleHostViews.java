import NET.zarnik.scape.Transform;

import java.lang.reflect.Constructor;
import java.lang.reflect.Field;
import java.lang.reflect.Method;
import java.util.Locale;

/**
 * The sample host's own maths, on the build machine's JDK, reached in its private
 * classes: for each case, the pilot's moves, an eye transform and a window, what
 * the sample host makes of them (the pilot, the eye in the world and where a few
 * world points fall in the window), one line each, for the host kit's test to
 * compare with its own. Lines:
 * <pre>
 * case NAME
 * move DX DY DZ YAW              (any number, in order)
 * eye M00 M01 M02 M03 M10 ... M23  (the transform's row-major 3x4)
 * window W H
 * pilot X Y YAW
 * pose PX PY PZ RX RY RZ FX FY FZ UX UY UZ   (position, right, forward, up)
 * point X Y Z SX SY               (or "point X Y Z behind" for one behind the near plane)
 * </pre>
 */
public final class SampleHostViews {
    private static final String HOST = "NET.zarnik.sample.SampleHost$";

    private static Class<?> pilotClass, eyeClass, projectionClass;
    private static Constructor<?> newPilot, newEye, newProjection;
    private static Method moveBy, toEye, screenX, screenY;
    private static Field pilotX, pilotY, pilotYaw, eyePosition, eyeAxes;

    /** An eye of the case: a position, then turns one after another, as a head tracker's chain. */
    private static Transform eye(float x, float y, float z, float[]... turns) {
        Transform t = new Transform().moveTo(x, y, z);
        for (float[] turn : turns) {
            t.spin(turn[0], turn[1], turn[2], turn[3]);
        }
        return t;
    }

    private static float[] turn(float x, float y, float z, float degrees) {
        return new float[] {x, y, z, degrees};
    }

    private static float[] move(float dx, float dy, float dz, float yaw) {
        return new float[] {dx, dy, dz, yaw};
    }

    private static String numbers(float... values) {
        StringBuilder line = new StringBuilder();
        for (float v : values) {
            line.append(' ').append(String.format(Locale.ROOT, "%.9g", v));
        }
        return line.toString();
    }

    private static final float[][] POINTS = {
        {0, 1200, 50}, {-250, 500, -100}, {250, 500, -150}, {0, -500, -90}, {-900, 300, -50}, {400, 900, 300},
        {30, 60, -150},
    };

    private static void run(String name, float[][] moves, Transform transform, int width, int height)
            throws ReflectiveOperationException {
        System.out.println("case " + name);
        Object pilot = newPilot.newInstance();
        for (float[] m : moves) {
            System.out.println("move" + numbers(m));
            moveBy.invoke(pilot, m[0], m[1], m[2], m[3]);
        }
        float[] matrix = new float[12];
        for (int i = 0; i < 12; i++) {
            matrix[i] = transform.get(i / 4, i % 4);
        }
        System.out.println("eye" + numbers(matrix));
        System.out.println("window " + width + " " + height);
        System.out.println("pilot" + numbers(pilotX.getFloat(pilot), pilotY.getFloat(pilot), pilotYaw.getFloat(pilot)));

        Object eye = newEye.newInstance(transform, pilot);
        float[] p = (float[]) eyePosition.get(eye);
        float[][] a = (float[][]) eyeAxes.get(eye);
        System.out.println("pose" + numbers(p[0], p[1], p[2], a[0][0], a[0][1], a[0][2], a[1][0], a[1][1], a[1][2],
                a[2][0], a[2][1], a[2][2]));

        Object view = newProjection.newInstance(eye, width, height);
        for (float[] w : POINTS) {
            float[] c = (float[]) toEye.invoke(view, w[0], w[1], w[2]);
            // The sample host draws nothing of a point behind its near plane of 1.
            String at = c[1] < 1.0f ? " behind" : " " + screenX.invoke(view, c) + " " + screenY.invoke(view, c);
            System.out.println("point" + numbers(w) + at);
        }
    }

    private static void bind() throws ReflectiveOperationException {
        pilotClass = Class.forName(HOST + "Pilot");
        eyeClass = Class.forName(HOST + "Eye");
        projectionClass = Class.forName(HOST + "Projection");
        newPilot = pilotClass.getDeclaredConstructor();
        newEye = eyeClass.getDeclaredConstructor(Transform.class, pilotClass);
        newProjection = projectionClass.getDeclaredConstructor(eyeClass, int.class, int.class);
        moveBy = pilotClass.getDeclaredMethod("moveBy", float.class, float.class, float.class, float.class);
        toEye = projectionClass.getDeclaredMethod("toEye", float.class, float.class, float.class);
        screenX = projectionClass.getDeclaredMethod("screenX", float[].class);
        screenY = projectionClass.getDeclaredMethod("screenY", float[].class);
        pilotX = pilotClass.getDeclaredField("x");
        pilotY = pilotClass.getDeclaredField("y");
        pilotYaw = pilotClass.getDeclaredField("yawDegrees");
        eyePosition = eyeClass.getDeclaredField("position");
        eyeAxes = eyeClass.getDeclaredField("axes");
        for (java.lang.reflect.AccessibleObject o : new java.lang.reflect.AccessibleObject[] {
            newPilot, newEye, newProjection, moveBy, toEye, screenX, screenY, pilotX, pilotY, pilotYaw, eyePosition,
            eyeAxes,
        }) {
            o.setAccessible(true);
        }
    }

    public static void main(String[] args) throws ReflectiveOperationException {
        bind();
        float[][] none = {};
        run("standing still, looking ahead", none, eye(0, 0, 17.5f), 672, 800);
        run("the head turned left", none, eye(0, 0, 17.5f, turn(0, 0, 1, 35)), 672, 800);
        run("the head turned right and looking down", none, eye(3, -2, 10, turn(0, 0, 1, -50), turn(1, 0, 0, -25)),
                800, 672);
        run("the head rolled", none, eye(-6.4f, 0, 17.5f, turn(0, 1, 0, 20)), 1344, 1600);
        run("the head tilted every way", none, eye(5, 8, 12, turn(0.3f, -0.5f, 0.8f, 70)), 640, 360);
        run("the pilot walked forward", new float[][] {move(0, 150, 0, 0)}, eye(0, 0, 17.5f), 672, 800);
        run("the pilot turned left, then walked", new float[][] {move(0, 0, 0, 90), move(0, 200, 0, 0)},
                eye(0, 0, 17.5f), 672, 800);
        run("the pilot turned right, sideways", new float[][] {move(0, 0, 0, -30), move(120, 40, 0, -15)},
                eye(6.4f, 0, 17.5f, turn(0, 0, 1, 20)), 672, 800);
        run("the pilot turned about and back a little", new float[][] {move(50, 0, 0, 180), move(0, 0, 0, 45),
            move(-30, 80, 5, -10)}, eye(-2, 4, 20, turn(0, 0, 1, -120), turn(1, 0, 0, 15)), 672, 800);
    }
}
