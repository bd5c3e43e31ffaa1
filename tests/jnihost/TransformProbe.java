import NET.zarnik.scape.Transform;

/**
 * Runs chains of Transform operations in the JVM and prints each chain with the
 * resulting matrix as its public get reads it, bit for bit, as C++ initialisers for test_jnihost_transform.cpp.
 */
public class TransformProbe {
    private static final StringBuilder out = new StringBuilder();

    private static String bits(float f) {
        return String.format("0x%08xu", Float.floatToRawIntBits(f));
    }

    // A chain: "m x y z" for moveTo, "s x y z degrees" for spin, "i" for makeIdentity.
    private static void chain(String name, String steps) throws Exception {
        Transform t = new Transform();
        out.append("    {\"").append(name).append("\", {");
        for (String step : steps.split(";")) {
            String[] w = step.trim().split(" +");
            float[] a = new float[4];
            for (int i = 1; i < w.length; i++) a[i - 1] = Float.parseFloat(w[i]);
            switch (w[0]) {
                case "i": t = t.makeIdentity(); break;
                case "m": t = t.moveTo(a[0], a[1], a[2]); break;
                case "s": t = t.spin(a[0], a[1], a[2], a[3]); break;
                default: throw new IllegalArgumentException(step);
            }
            out.append("{'").append(w[0]).append("', {");
            for (float f : a) out.append(bits(f)).append(", ");
            out.append("}}, ");
        }
        if (Float.floatToRawIntBits(t.getX()) != Float.floatToRawIntBits(t.get(0, 3))
                || Float.floatToRawIntBits(t.getY()) != Float.floatToRawIntBits(t.get(1, 3))
                || Float.floatToRawIntBits(t.getZ()) != Float.floatToRawIntBits(t.get(2, 3)))
            throw new AssertionError(name + ": getX, getY, getZ differ from column 3");
        out.append("}, {");
        for (int row = 0; row < 3; row++)
            for (int column = 0; column < 4; column++) out.append(bits(t.get(row, column))).append(", ");
        out.append("}},\n");
    }

    public static void main(String[] args) throws Exception {
        chain("identity", "i");
        chain("moveTo sets the translation only", "m 10 20 -130.5");
        chain("quarter turn about up", "s 0 0 1 90");
        chain("eye chain with a negated zero axis", "i; m 10 20 20; s 0 -0 1 90");
        chain("unnormalised tilted axis", "s 1 2 3 33.3");
        chain("second spin is about the turned axes", "s 0 0 1 45; s 1 0 0 30");
        chain("spins in the other order differ", "s 1 0 0 30; s 0 0 1 45");
        chain("zero axis leaves the transform unchanged", "s 0 0 1 20; s 0 0 0 50");
        chain("half turn and full turn", "s 0.3 -0.5 0.8 180; s 0.3 -0.5 0.8 360");
        chain("negative and tiny angles", "s 0.3 -0.5 0.8 -170; s 0 1 0 0.001");
        chain("spin keeps the translation", "m 1.5 -2.25 3; s 0 1 0 57.29578");
        chain("makeIdentity resets a composed transform", "m 4 5 6; s 1 1 0 77; i");
        System.out.print(out);
    }
}
