package NET.zarnik.kit;

import NET.zarnik.scape.Transform;

/**
 * The OpenGL view matrix of an eye, for a host that draws its eye windows with
 * OpenGL: it takes the world into the eye's own space, where +X is to the eye's
 * right, +Y is its up and it looks along -Z, as OpenGL's fixed-function and most
 * shader conventions expect.
 *
 * <p>The eye's {@link Transform} is the one ZarnikVR wrote into
 * {@code VR.leftEyeTransform} or {@code VR.rightEyeTransform}: its rotation
 * columns are the eye's right, forward and up directions in the host's world
 * (+X right, +Y forward, +Z up), its origin the eye's position. The matrix keeps
 * the host's units (those per metre given to {@code vrInit}), so the projection's
 * near and far planes are in host units too.
 *
 * <p>The sixteen values are column-major, as {@code glLoadMatrixf} and
 * {@code glUniformMatrix4fv(..., false, ...)} take them: element (row, column)
 * is at {@code offset + 4 * column + row}.
 */
public final class EyeViewMatrix {
    private EyeViewMatrix() {
    }

    /** A new array holding the view matrix of {@code eye}. */
    public static float[] of(Transform eye) {
        float[] matrix = new float[16];
        write(eye, matrix, 0);
        return matrix;
    }

    /**
     * Writes the view matrix of {@code eye} into {@code out} from {@code offset};
     * nothing else of {@code out} changes. Allocates nothing, so a frame loop can
     * call it every frame.
     *
     * @throws IndexOutOfBoundsException when fewer than 16 values fit from offset
     */
    public static void write(Transform eye, float[] out, int offset) {
        if (offset < 0 || offset > out.length - 16) {
            throw new IndexOutOfBoundsException("16 values from offset " + offset + " in an array of " + out.length);
        }
        float ox = eye.getX(), oy = eye.getY(), oz = eye.getZ();
        // The rows of the rotation are the eye's axes in its own space: its right
        // (column 0 of the transform) is +X, its up (column 2) is +Y and its
        // forward (column 1) is -Z.
        for (int row = 0; row < 3; row++) {
            int column = row == 0 ? 0 : row == 1 ? 2 : 1;
            float sign = row == 2 ? -1.0f : 1.0f;
            float ax = sign * eye.get(0, column);
            float ay = sign * eye.get(1, column);
            float az = sign * eye.get(2, column);
            out[offset + row] = ax;
            out[offset + 4 + row] = ay;
            out[offset + 8 + row] = az;
            out[offset + 12 + row] = -(ax * ox + ay * oy + az * oz);
        }
        out[offset + 3] = 0.0f;
        out[offset + 7] = 0.0f;
        out[offset + 11] = 0.0f;
        out[offset + 15] = 1.0f;
    }
}
