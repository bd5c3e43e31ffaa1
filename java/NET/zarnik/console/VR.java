package NET.zarnik.console;

import NET.zarnik.scape.Transform;

/**
 * The host's side of ZarnikVR: the four natives of ZarnikVR.dll, the fields
 * through which host and library exchange eye windows and eye transforms, and
 * the two methods the library calls back.
 *
 * <p>A host makes every call from one thread, the one that calls {@code vrInit}:
 * the library makes its OpenGL context current on that thread and keeps using it.
 *
 * <pre>
 *   VR.leftHWND = leftEyeWindowHandle;      // native window handles, as 32-bit ints
 *   VR.rightHWND = rightEyeWindowHandle;
 *   VR.vrInit(100);                         // host units per metre
 *   while (!Thread.currentThread().isInterrupted()) {   // quitVR ends the loop
 *       VR.getEyeTransforms();              // head-tracked eyes for this frame
 *       drawEye(leftEyeWindow, VR.leftEyeTransform);
 *       drawEye(rightEyeWindow, VR.rightEyeTransform);  // on screen before submitFrame
 *       VR.submitFrame();                   // both windows' pixels go to the headset
 *   }
 *   VR.vrDestroy();
 * </pre>
 *
 * <p>{@code vrInit} throws {@code RuntimeException} when no headset session can
 * be opened; every other start-up failure shows an error box and ends the process.
 *
 * <p>The library uses the natives, the four fields and the two callbacks by these
 * names and signatures; the callbacks' bodies and {@link #pilot} are the host's own.
 */
public class VR {
    static {
        System.loadLibrary("ZarnikVR");
    }

    /** Left eye's pose in the host's world (+Z up, +Y forward), replaced every frame. */
    public static Transform leftEyeTransform;
    /** Right eye's pose, as {@link #leftEyeTransform}. */
    public static Transform rightEyeTransform;

    /** Native handle of the window the host draws the left eye into. */
    public static int leftHWND;
    /** Native handle of the window the host draws the right eye into. */
    public static int rightHWND;

    private VR() {
    }

    /** Starts the runtime, the headset session and the library's OpenGL context; once, first. */
    public static native void vrInit(int scale);

    /** Ends the headset session and shuts the runtime down; last. */
    public static native void vrDestroy();

    /** Fills the two eye transforms for the coming frame; once per frame, before drawing. */
    public static native void getEyeTransforms();

    /** Copies both eye windows into the headset and ends the frame; once per frame, after drawing. */
    public static native void submitFrame();

    /**
     * Called from {@code getEyeTransforms} when the runtime asks the application
     * to quit, again on every frame until the host stops. A real host ends its
     * frame loop here; this one interrupts the frame thread, whose loop then
     * calls {@code vrDestroy}. It must not call the natives itself.
     */
    public static void quitVR() {
        Thread.currentThread().interrupt();
    }

    /**
     * Called from {@code getEyeTransforms} while the controller's Enter button is
     * held: move the pilot by the head's offset since the last recentre, in host
     * units (dx to the right, dy forward, dz up), and turn it by yawDegrees about
     * the up axis (positive is to the left). This one hands them to {@link #pilot}.
     */
    public static void movePilotBy(float dx, float dy, float dz, float yawDegrees) {
        Pilot p = pilot;
        if (p != null) {
            p.moveBy(dx, dy, dz, yawDegrees);
        }
    }

    /** What {@link #movePilotBy} moves: the host's own, never seen by the library. */
    public interface Pilot {
        /** The arguments of {@link #movePilotBy}, passed on unchanged. */
        void moveBy(float dx, float dy, float dz, float yawDegrees);
    }

    /** The host's pilot, moved by {@link #movePilotBy}; null moves nothing. Not the library's. */
    public static volatile Pilot pilot;
}
