package NET.zarnik.scape;

/**
 * A rigid transform (rotation and translation) as the host's scene uses it for
 * the two eyes. ZarnikVR builds each eye's transform every frame by the chain
 * {@code t.makeIdentity().moveTo(x, y, z).spin(ax, ay, az, degrees)} and stores
 * the result back into the eye's field; every method therefore returns the
 * transform it was called on.
 *
 * <p>The library calls only the constructor, {@code makeIdentity}, {@code moveTo}
 * and {@code spin}, by these names and signatures; the read methods below are the
 * host's, for drawing from what the chain computed. The host's world is
 * right-handed with +X right, +Y forward and +Z up, in host units.
 */
public class Transform {
    /** Row-major 3x4: rotation in columns 0 to 2, translation in column 3. */
    private final float[] m = new float[12];

    public Transform() {
        makeIdentity();
    }

    /** No rotation, no translation. */
    public Transform makeIdentity() {
        for (int i = 0; i < 12; i++) {
            m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        }
        return this;
    }

    /** Puts the origin at (x, y, z), keeping the rotation. */
    public Transform moveTo(float x, float y, float z) {
        m[3] = x;
        m[7] = y;
        m[11] = z;
        return this;
    }

    /** The origin's X (to the right), in host units: for an eye, its position. */
    public float getX() {
        return m[3];
    }

    /** The origin's Y (forward), in host units. */
    public float getY() {
        return m[7];
    }

    /** The origin's Z (up), in host units. */
    public float getZ() {
        return m[11];
    }

    /**
     * One element of the 3x4 matrix, {@code row} 0 to 2 (X, Y, Z) and
     * {@code column} 0 to 3. Columns 0, 1 and 2 are the rotation: the transformed
     * right, forward and up axes (for an eye, the directions it looks right, ahead
     * and up), each a unit vector in the host's world. Column 3 is the origin, as
     * {@link #getX}, {@link #getY} and {@link #getZ}.
     *
     * @throws ArrayIndexOutOfBoundsException when row or column is out of range
     */
    public float get(int row, int column) {
        if (row < 0 || row > 2 || column < 0 || column > 3) {
            throw new ArrayIndexOutOfBoundsException("row " + row + ", column " + column);
        }
        return m[row * 4 + column];
    }

    /**
     * Turns by {@code degrees} about the axis (x, y, z) through this transform's
     * origin, after the rotation it already has: the new rotation is the old one
     * times the turn. A zero axis leaves the transform unchanged.
     */
    public Transform spin(float x, float y, float z, float degrees) {
        float length = (float) Math.sqrt(x * x + y * y + z * z);
        if (length == 0.0f) {
            return this;
        }
        x /= length;
        y /= length;
        z /= length;
        float radians = (float) (degrees * (Math.PI / 180.0));
        float c = (float) Math.cos(radians);
        float s = (float) Math.sin(radians);
        float t = 1.0f - c;
        float[] r = {
            t * x * x + c,     t * x * y - s * z, t * x * z + s * y,
            t * x * y + s * z, t * y * y + c,     t * y * z - s * x,
            t * x * z - s * y, t * y * z + s * x, t * z * z + c,
        };
        for (int row = 0; row < 3; row++) {
            float a = m[row * 4], b = m[row * 4 + 1], d = m[row * 4 + 2];
            for (int col = 0; col < 3; col++) {
                m[row * 4 + col] = a * r[col] + b * r[3 + col] + d * r[6 + col];
            }
        }
        return this;
    }
}
