package NET.zarnik.sample;

import NET.zarnik.console.VR;
import NET.zarnik.scape.Transform;

import com.sun.jna.Native;

import java.awt.Canvas;
import java.awt.Color;
import java.awt.Dimension;
import java.awt.EventQueue;
import java.awt.Frame;
import java.awt.Graphics;
import java.awt.GridLayout;
import java.awt.Image;
import java.awt.Toolkit;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import java.io.File;
import java.io.IOException;
import java.lang.reflect.InvocationTargetException;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * A complete host for ZarnikVR.dll, small enough to copy: an AWT frame with one
 * heavyweight canvas per eye, a frame loop on a thread of its own, and a world of
 * a floor grid and a few boxes drawn from the eye transforms. Hold the
 * controller's Enter button to have the pilot follow the head; the runtime's quit
 * request, or closing the frame, ends the loop.
 *
 * <p>Run with jna.jar on the class path, from the folder the package was unzipped
 * into (or name that folder with {@code -Dzarnik.home=...}):
 * {@code java -cp classes;jna.jar NET.zarnik.sample.SampleHost}. The host picks the
 * package's folder for its JVM, {@code x64} for a 64-bit one and {@code x86} for a
 * 32-bit one, and starts itself again with that folder as {@code java.library.path}
 * unless the path already holds a ZarnikVR.dll.
 */
public final class SampleHost {
    /** Host units per metre: this world is in centimetres. */
    private static final int UNITS_PER_METRE = 100;
    /** The floor, in host units: the library puts the tracking floor at Z = -150. */
    private static final float FLOOR_Z = -150.0f;
    // Half the eye texture of a CV1-like headset (1344 x 1600), so that both fit on
    // a common screen; a window of the texture's size gives the sharpest picture.
    private static final int EYE_WIDTH = 672;
    private static final int EYE_HEIGHT = 800;

    /** Boxes: centre x, y, z, then size along x, y, z, in host units, and colour. */
    private static final float[][] BOXES = {
        {-250, 500, FLOOR_Z + 50, 100, 100, 100},
        {250, 500, FLOOR_Z + 75, 100, 100, 150},
        {0, 1200, FLOOR_Z + 200, 80, 80, 400},
        {0, -500, FLOOR_Z + 60, 120, 120, 120},
    };
    private static final Color[] BOX_COLOURS = {
        new Color(208, 40, 36), new Color(40, 176, 60), new Color(44, 84, 220), new Color(232, 200, 30),
    };

    /** Where the pilot stands in the world and which way it faces; frame thread only. */
    private static final class Pilot implements VR.Pilot {
        float x;
        float y;
        float yawDegrees;

        @Override
        public void moveBy(float dx, float dy, float dz, float yaw) {
            // The offset was measured in the tracking frame, which turns with the pilot.
            double a = Math.toRadians(yawDegrees);
            x += (float) (dx * Math.cos(a) - dy * Math.sin(a));
            y += (float) (dx * Math.sin(a) + dy * Math.cos(a));
            yawDegrees += yaw;
        }
    }

    /** An eye's pose in the world: its position and its right, forward and up axes. */
    private static final class Eye {
        final float[] position = new float[3];
        final float[][] axes = new float[3][3];

        Eye(Transform t, Pilot pilot) {
            // The transform is relative to the pilot: turn it by the pilot's heading.
            double a = Math.toRadians(pilot.yawDegrees);
            float c = (float) Math.cos(a);
            float s = (float) Math.sin(a);
            for (int column = 0; column < 4; column++) {
                float x = t.get(0, column);
                float y = t.get(1, column);
                float z = t.get(2, column);
                float[] out = column < 3 ? axes[column] : position;
                out[0] = c * x - s * y;
                out[1] = s * x + c * y;
                out[2] = z;
            }
            position[0] += pilot.x;
            position[1] += pilot.y;
        }
    }

    private final Frame frame = new Frame("ZarnikVR sample host");
    private final Canvas[] eyes = {new Canvas(), new Canvas()};
    private final Image[] backBuffers = new Image[2];
    private final Pilot pilot = new Pilot();

    private SampleHost() {
        frame.setLayout(new GridLayout(1, 2));
        for (Canvas eye : eyes) {
            eye.setPreferredSize(new Dimension(EYE_WIDTH, EYE_HEIGHT));
            eye.setIgnoreRepaint(true); // the frame loop draws; AWT's repaints would race it
            frame.add(eye);
        }
        frame.pack();
        frame.setVisible(true);
    }

    /**
     * The package's folder of ZarnikVR.dll for this JVM: a JVM loads only a library
     * of its own bit depth ("Can't load IA 32-bit .dll on a AMD 64-bit platform").
     */
    static String libraryFolder() {
        String model = System.getProperty("sun.arch.data.model"); // "32" or "64" on most JVMs
        if ("64".equals(model) || "32".equals(model)) {
            return "64".equals(model) ? "x64" : "x86";
        }
        String arch = System.getProperty("os.arch", "");
        if (arch.equals("amd64") || arch.equals("x86_64")) {
            return "x64";
        }
        if (arch.equals("x86") || arch.matches("i[3-6]86")) {
            return "x86";
        }
        throw new IllegalStateException("ZarnikVR.dll is built for x86 and x64 Windows, not for os.arch " + arch);
    }

    private static boolean libraryOnPath() {
        for (String folder : System.getProperty("java.library.path", "").split(File.pathSeparator)) {
            if (!folder.isEmpty() && new File(folder, "ZarnikVR.dll").isFile()) {
                return true;
            }
        }
        return false;
    }

    /** This host again, in a JVM like this one, with the package's folder for it as library path. */
    private static int relaunchWithLibraryFolder(String[] args) throws IOException, InterruptedException {
        File folder = new File(System.getProperty("zarnik.home", "."), libraryFolder());
        if (!new File(folder, "ZarnikVR.dll").isFile()) {
            System.err.println("no ZarnikVR.dll in " + folder.getAbsolutePath()
                    + ": run from the package's folder, or name it with -Dzarnik.home=...");
            return 1;
        }
        List<String> command = new ArrayList<>();
        command.add(new File(new File(System.getProperty("java.home"), "bin"), "java").getPath());
        command.add("-Djava.library.path=" + folder.getAbsolutePath());
        command.add("-cp");
        command.add(System.getProperty("java.class.path"));
        command.add(SampleHost.class.getName());
        Collections.addAll(command, args);
        return new ProcessBuilder(command).inheritIO().start().waitFor();
    }

    public static void main(String[] args) throws InterruptedException, InvocationTargetException, IOException {
        // VR's first use loads ZarnikVR from java.library.path.
        if (!libraryOnPath()) {
            System.exit(relaunchWithLibraryFolder(args));
        }
        SampleHost[] host = new SampleHost[1];
        // AWT components are made on the event dispatch thread.
        EventQueue.invokeAndWait(() -> host[0] = new SampleHost());
        Thread frameThread = new Thread(host[0]::run, "VR frames");
        host[0].frame.addWindowListener(new WindowAdapter() {
            @Override
            public void windowClosing(WindowEvent e) {
                frameThread.interrupt(); // the loop's own way out, as quitVR's
            }
        });
        frameThread.start();
        frameThread.join();
        EventQueue.invokeLater(host[0].frame::dispose);
    }

    /** The frame thread: every native is called here, and only here. */
    private void run() {
        // A heavyweight component's native window (HWND on Windows) exists once it is
        // displayable; JNA reads it. The library takes it as a 32-bit int.
        VR.leftHWND = (int) Native.getComponentID(eyes[0]);
        VR.rightHWND = (int) Native.getComponentID(eyes[1]);
        VR.pilot = pilot;
        // The first touch of VR loads ZarnikVR.dll. A failed start-up shows an
        // error box and ends the process; only a missing headset comes back here.
        try {
            VR.vrInit(UNITS_PER_METRE);
        } catch (RuntimeException noHeadset) {
            System.err.println(noHeadset.getMessage());
            VR.vrDestroy();
            return;
        }
        try {
            // VR.quitVR interrupts this thread, so the loop ends on the runtime's request.
            while (!Thread.currentThread().isInterrupted()) {
                VR.getEyeTransforms();
                drawEye(0, VR.leftEyeTransform);
                drawEye(1, VR.rightEyeTransform);
                // What the screen shows of the windows goes to the headset: the drawing
                // must have reached the screen before submitFrame copies it.
                Toolkit.getDefaultToolkit().sync();
                VR.submitFrame();
            }
        } finally {
            VR.vrDestroy();
        }
    }

    /** Draws one eye actively, into a back buffer shown in one copy, from this thread. */
    private void drawEye(int index, Transform transform) {
        Canvas canvas = eyes[index];
        int w = canvas.getWidth();
        int h = canvas.getHeight();
        if (w <= 0 || h <= 0) {
            return;
        }
        if (backBuffers[index] == null || backBuffers[index].getWidth(null) != w
                || backBuffers[index].getHeight(null) != h) {
            backBuffers[index] = canvas.createImage(w, h);
            if (backBuffers[index] == null) {
                return; // not displayable yet
            }
        }
        Graphics g = backBuffers[index].getGraphics();
        try {
            g.setColor(new Color(120, 170, 230));
            g.fillRect(0, 0, w, h);
            Projection view = new Projection(new Eye(transform, pilot), w, h);
            g.setColor(new Color(90, 90, 90));
            for (int i = -10; i <= 10; i++) { // 1 m squares, 20 m across
                view.line(g, i * 100, -1000, FLOOR_Z, i * 100, 1000, FLOOR_Z);
                view.line(g, -1000, i * 100, FLOOR_Z, 1000, i * 100, FLOOR_Z);
            }
            for (int b = 0; b < BOXES.length; b++) {
                g.setColor(BOX_COLOURS[b]);
                view.box(g, BOXES[b]);
            }
        } finally {
            g.dispose();
        }
        Graphics screen = canvas.getGraphics();
        if (screen != null) {
            try {
                screen.drawImage(backBuffers[index], 0, 0, null);
            } finally {
                screen.dispose();
            }
        }
    }

    /**
     * A pinhole view as the library gives it to the headset: the window's longer
     * side spans 90 degrees (tangent 1 each side of the centre), the shorter side
     * the same pixel scale.
     */
    private static final class Projection {
        private static final float NEAR = 1.0f;
        private final Eye eye;
        private final float centreX;
        private final float centreY;
        private final float focal;

        Projection(Eye eye, int width, int height) {
            this.eye = eye;
            centreX = width / 2.0f;
            centreY = height / 2.0f;
            focal = Math.max(width, height) / 2.0f;
        }

        /** A world point in the eye's axes: right, ahead, up. */
        private float[] toEye(float x, float y, float z) {
            float[] d = {x - eye.position[0], y - eye.position[1], z - eye.position[2]};
            float[] out = new float[3];
            for (int axis = 0; axis < 3; axis++) {
                out[axis] = d[0] * eye.axes[axis][0] + d[1] * eye.axes[axis][1] + d[2] * eye.axes[axis][2];
            }
            return out;
        }

        /** A segment, cut where it passes behind the near plane. */
        void line(Graphics g, float x0, float y0, float z0, float x1, float y1, float z1) {
            float[] a = toEye(x0, y0, z0);
            float[] b = toEye(x1, y1, z1);
            if (a[1] < NEAR && b[1] < NEAR) {
                return;
            }
            if (a[1] < NEAR || b[1] < NEAR) {
                float t = (NEAR - a[1]) / (b[1] - a[1]);
                float[] cut = {a[0] + t * (b[0] - a[0]), NEAR, a[2] + t * (b[2] - a[2])};
                if (a[1] < NEAR) {
                    a = cut;
                } else {
                    b = cut;
                }
            }
            g.drawLine(screenX(a), screenY(a), screenX(b), screenY(b));
        }

        private int screenX(float[] p) {
            return Math.round(centreX + p[0] / p[1] * focal);
        }

        private int screenY(float[] p) {
            return Math.round(centreY - p[2] / p[1] * focal);
        }

        /** The twelve edges of a box given as centre and size. */
        void box(Graphics g, float[] box) {
            float[] lo = {box[0] - box[3] / 2, box[1] - box[4] / 2, box[2] - box[5] / 2};
            float[] hi = {box[0] + box[3] / 2, box[1] + box[4] / 2, box[2] + box[5] / 2};
            for (int corner = 0; corner < 8; corner++) {
                float[] p = corner(lo, hi, corner);
                for (int bit = 1; bit < 8; bit <<= 1) {
                    if ((corner & bit) == 0) {
                        float[] q = corner(lo, hi, corner | bit);
                        line(g, p[0], p[1], p[2], q[0], q[1], q[2]);
                    }
                }
            }
        }

        private static float[] corner(float[] lo, float[] hi, int bits) {
            return new float[] {
                (bits & 1) != 0 ? hi[0] : lo[0], (bits & 2) != 0 ? hi[1] : lo[1], (bits & 4) != 0 ? hi[2] : lo[2],
            };
        }
    }
}
