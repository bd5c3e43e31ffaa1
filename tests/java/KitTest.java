import NET.zarnik.kit.EyeViewMatrix;
import NET.zarnik.scape.Transform;

/**
 * The host-side Java classes that call no native, on the build machine's JDK:
 * the reference Transform and the OpenGL view-matrix helper. Prints each failed
 * case and a closing "N passed, N failed" line; exits 1 on any failure.
 */
public final class KitTest {
    private static int passed, failed;

    private static final float TOLERANCE = 1e-5f;

    private static void check(String what, boolean holds) {
        if (holds) {
            passed++;
        } else {
            failed++;
            System.out.println("FAILED: " + what);
        }
    }

    private static boolean near(float a, float b) {
        return Math.abs(a - b) <= TOLERANCE * Math.max(1.0f, Math.abs(b));
    }

    private static boolean column(Transform t, int column, float x, float y, float z) {
        return near(t.get(0, column), x) && near(t.get(1, column), y) && near(t.get(2, column), z);
    }

    private static boolean isIdentity(Transform t) {
        for (int row = 0; row < 3; row++) {
            for (int col = 0; col < 4; col++) {
                if (t.get(row, col) != (row == col ? 1.0f : 0.0f)) {
                    return false;
                }
            }
        }
        return true;
    }

    // Column-major 4x4 times (x, y, z, 1).
    private static float[] apply(float[] m, int offset, float x, float y, float z) {
        float[] r = new float[4];
        for (int row = 0; row < 4; row++) {
            r[row] = m[offset + row] * x + m[offset + 4 + row] * y + m[offset + 8 + row] * z + m[offset + 12 + row];
        }
        return r;
    }

    private static boolean point(float[] p, float x, float y, float z) {
        return near(p[0], x) && near(p[1], y) && near(p[2], z) && near(p[3], 1.0f);
    }

    private static void transformChains() {
        Transform t = new Transform();
        check("a new transform is the identity", isIdentity(t));
        check("every method returns the transform it was called on",
              t.makeIdentity() == t && t.moveTo(1, 2, 3) == t && t.spin(0, 0, 1, 10) == t);
        check("makeIdentity clears a moved and turned transform", isIdentity(t.makeIdentity()));

        t.makeIdentity().spin(0, 0, 1, 30).moveTo(4, 5, 6);
        check("moveTo sets the origin", t.getX() == 4 && t.getY() == 5 && t.getZ() == 6 && t.get(1, 3) == 5);
        check("moveTo keeps the rotation", column(t, 1, -0.5f, 0.8660254f, 0));

        // Turns about the host's axes, each by +90 degrees: where the eye's right,
        // forward and up directions end up.
        float[][] turns = {
            // axis        right       forward     up
            {0, 0, 1,      0, 1, 0,   -1, 0, 0,    0, 0, 1},  // yaw: positive turns left
            {1, 0, 0,      1, 0, 0,    0, 0, 1,    0, -1, 0}, // pitch: positive looks up
            {0, 1, 0,      0, 0, -1,   0, 1, 0,    1, 0, 0},  // roll: positive tilts right
            {0, 0, 7,      0, 1, 0,   -1, 0, 0,    0, 0, 1},  // the axis's length does not count
        };
        for (float[] turn : turns) {
            t.makeIdentity().spin(turn[0], turn[1], turn[2], 90);
            String name = "spin about (" + turn[0] + ", " + turn[1] + ", " + turn[2] + ")";
            check(name + " turns right", column(t, 0, turn[3], turn[4], turn[5]));
            check(name + " turns forward", column(t, 1, turn[6], turn[7], turn[8]));
            check(name + " turns up", column(t, 2, turn[9], turn[10], turn[11]));
        }

        // The second turn is about the eye's own right axis, already yawed left.
        t.makeIdentity().spin(0, 0, 1, 90).spin(1, 0, 0, 90);
        check("a spin applies after the rotation there is", column(t, 1, 0, 0, 1) && column(t, 0, 0, 1, 0));

        t.makeIdentity().moveTo(1, 2, 3).spin(0, 0, 0, 45);
        check("a zero axis leaves the transform unchanged",
              column(t, 0, 1, 0, 0) && column(t, 1, 0, 1, 0) && column(t, 3, 1, 2, 3));
        t.spin(0, 0, 1, 45);
        check("a spin keeps the origin", column(t, 3, 1, 2, 3));
    }

    private static void transformReads() {
        Transform t = new Transform().moveTo(7, 8, 9);
        check("get reads the corners", t.get(0, 0) == 1 && t.get(2, 3) == 9);
        int[][] outside = {{-1, 0}, {3, 0}, {0, -1}, {0, 4}, {2, 4}, {3, 3}};
        for (int[] rc : outside) {
            boolean threw = false;
            try {
                t.get(rc[0], rc[1]);
            } catch (ArrayIndexOutOfBoundsException expected) {
                threw = true;
            }
            check("get(" + rc[0] + ", " + rc[1] + ") is out of range", threw);
        }
    }

    private static void viewMatrices() {
        Transform eye = new Transform();
        float[] m = EyeViewMatrix.of(eye);
        check("at the origin, ahead is -Z", point(apply(m, 0, 0, 5, 0), 0, 0, -5));
        check("at the origin, up is +Y", point(apply(m, 0, 0, 0, 2), 0, 2, 0));
        check("at the origin, right is +X", point(apply(m, 0, 3, 0, 0), 3, 0, 0));
        check("the bottom row is 0 0 0 1", m[3] == 0 && m[7] == 0 && m[11] == 0 && m[15] == 1);

        // Eyes moved and turned: a point a to the right, b ahead and c up of the eye
        // lands at (a, c, -b) in its space, wherever the eye is and however turned.
        float[][] eyes = {
            // origin          axis      degrees
            {10, 20, 30,       0, 0, 1,  90},
            {-150, 40, 170,    1, 0, 0,  -35},
            {0.5f, -2, 3,      1, 1, 1,  200},
            {1000, 0, -50,     0, 1, 0,  60},
        };
        for (float[] e : eyes) {
            eye.makeIdentity().moveTo(e[0], e[1], e[2]).spin(e[3], e[4], e[5], e[6]);
            EyeViewMatrix.write(eye, m, 0);
            String name = "an eye at (" + e[0] + ", " + e[1] + ", " + e[2] + ") turned " + e[6];
            check(name + ": its origin is the eye space's", point(apply(m, 0, e[0], e[1], e[2]), 0, 0, 0));
            float a = 2, b = 7, c = -3;
            float[] world = new float[3];
            for (int row = 0; row < 3; row++) {
                world[row] = eye.get(row, 3) + a * eye.get(row, 0) + b * eye.get(row, 1) + c * eye.get(row, 2);
            }
            check(name + ": right, ahead and up", point(apply(m, 0, world[0], world[1], world[2]), a, c, -b));
            check(name + ": the translation is in column 3", near(m[12], apply(m, 0, 0, 0, 0)[0]));
        }

        float[] array = new float[20];
        java.util.Arrays.fill(array, 42);
        EyeViewMatrix.write(new Transform(), array, 3);
        check("write fills 16 values from its offset and nothing else",
              array[2] == 42 && array[19] == 42 && array[3] == 1 && array[18] == 1 && array[4] == 0);
        int[] offsets = {-1, 5, 20};
        for (int offset : offsets) {
            boolean threw = false;
            try {
                EyeViewMatrix.write(new Transform(), array, offset);
            } catch (IndexOutOfBoundsException expected) {
                threw = true;
            }
            check("write at offset " + offset + " of 20 is out of range", threw);
        }
    }

    public static void main(String[] args) {
        transformChains();
        transformReads();
        viewMatrices();
        System.out.println(passed + " passed, " + failed + " failed");
        System.exit(failed == 0 ? 0 : 1);
    }
}
