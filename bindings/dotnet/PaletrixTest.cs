// Runs the shared table of conversions through Paletrix.cs, both the raw
// entry points and the value-returning ones, comparing every field bit for
// bit, and checks the records' text; exits 1 on any difference.
//     mono PaletrixTest.exe CASES
// With --not-found, expects the library not to load, and the error to say
// where it is looked for and how to map libpaletrix.so.0.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Runtime.InteropServices;
using System.Threading;

static class PaletrixTest
{
    static int passed, failed;

    static void Check(string what, string got, string expected)
    {
        if (got == expected) { passed++; return; }
        Console.WriteLine("{0}: got {1}, expected {2}", what, got, expected);
        failed++;
    }

    static int Int(string token) { return int.Parse(token, CultureInfo.InvariantCulture); }

    static double Bits(string token)
    {
        return BitConverter.Int64BitsToDouble(unchecked((long)Convert.ToUInt64(token.Substring(2), 16)));
    }

    static string Text(double value) { return "0x" + BitConverter.DoubleToInt64Bits(value).ToString("X16"); }

    static string Fields(RgbColor c) { return c.Red + " " + c.Green + " " + c.Blue; }
    static string Fields(HsbColor c) { return c.Hue + " " + c.Saturation + " " + c.Brightness; }
    static string Fields(YiqColor c) { return Text(c.Y) + " " + Text(c.I) + " " + Text(c.Q); }
    static string Fields(HsiColor c) { return Text(c.Hue) + " " + Text(c.Saturation) + " " + Text(c.Intensity); }

    // The three doubles of a record's text, read back, as the table writes them.
    static string FieldsOfText(string text)
    {
        var fields = new List<string>();
        foreach (string part in text.TrimEnd(' ', '}').Split(','))
            fields.Add(Text(double.Parse(part.Substring(part.IndexOf('=') + 1), CultureInfo.InvariantCulture)));
        return string.Join(" ", fields.ToArray());
    }

    // The function named by the table, on the fields f: its output through
    // the raw entry point, through the value-returning one, and the output's
    // doubles as its text gives them (null where it has none).
    static string[] Run(string name, string[] f)
    {
        RgbColor rgb = name.StartsWith("ClrRgbTo") ? new RgbColor((byte)Int(f[0]), (byte)Int(f[1]), (byte)Int(f[2])) : default(RgbColor);
        RgbColor back;
        switch (name) {
        case "ClrRgbToHsb": { HsbColor o; Paletrix.ClrRgbToHsb(ref rgb, out o); return new[] { Fields(o), Fields(Paletrix.RgbToHsb(rgb)), null }; }
        case "ClrRgbToYIQ": { YiqColor o; Paletrix.ClrRgbToYIQ(ref rgb, out o); return new[] { Fields(o), Fields(Paletrix.RgbToYiq(rgb)), FieldsOfText(o.ToString()) }; }
        case "ClrRgbToHSI": { HsiColor o; Paletrix.ClrRgbToHSI(ref rgb, out o); return new[] { Fields(o), Fields(Paletrix.RgbToHsi(rgb)), FieldsOfText(o.ToString()) }; }
        case "ClrHsbToRgb": {
            var input = new HsbColor((ushort)Int(f[0]), (ushort)Int(f[1]), (ushort)Int(f[2]));
            Paletrix.ClrHsbToRgb(ref input, out back);
            return new[] { Fields(back), Fields(Paletrix.HsbToRgb(input)), null };
        }
        case "ClrYIQToRgb": {
            var input = new YiqColor(Bits(f[0]), Bits(f[1]), Bits(f[2]));
            Paletrix.ClrYIQToRgb(ref input, out back);
            return new[] { Fields(back), Fields(Paletrix.YiqToRgb(input)), null };
        }
        case "ClrHSIToRgb": {
            var input = new HsiColor(Bits(f[0]), Bits(f[1]), Bits(f[2]));
            Paletrix.ClrHSIToRgb(ref input, out back);
            return new[] { Fields(back), Fields(Paletrix.HsiToRgb(input)), null };
        }
        default: throw new ArgumentException("no function " + name);
        }
    }

    static void RunTable(string cases)
    {
        foreach (string line in File.ReadAllLines(cases)) {
            string[] t = line.Split('#')[0].Split((char[])null, StringSplitOptions.RemoveEmptyEntries);
            if (t.Length == 0)
                continue;
            string what = string.Join(" ", t, 0, 4);
            string expected = string.Join(" ", t, 4, 3);
            string[] got = Run(t[0], new[] { t[1], t[2], t[3] });
            Check(what, got[0], expected);
            Check(what + ", returned", got[1], expected);
            if (got[2] != null)
                Check(what + ", read back from its text", got[2], expected);
        }
    }

    // A readonly field, which the raw entry points cannot take by reference.
    static readonly RgbColor Navy = new RgbColor(16, 32, 58);

    static void CheckText()
    {
        // A comma as the decimal separator, which the text must not use.
        Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
        var texts = new Dictionary<string, object> {
            { "RgbColor { Red = 16, Green = 32, Blue = 58 }", Navy },
            { "HsbColor { Hue = 217, Saturation = 185, Brightness = 58 }", Paletrix.RgbToHsb(Navy) },
            { "YiqColor { Y = 76.24499999999999, I = 151.72499999999999, Q = 53.805 }", Paletrix.RgbToYiq(new RgbColor(255, 0, 0)) },
            { "YiqColor { Y = 128, I = -7.1054273576010019E-15, Q = -7.1054273576010019E-15 }",
              Paletrix.RgbToYiq(new RgbColor(128, 128, 128)) },
            { "HsiColor { Hue = -2.0943951023931953, Saturation = 70.710678118654755, Intensity = 150 }",
              Paletrix.RgbToHsi(new RgbColor(100, 150, 200)) },
            { "HsiColor { Hue = NaN, Saturation = 0, Intensity = 7 }", Paletrix.RgbToHsi(new RgbColor(7, 7, 7)) },
            { "YiqColor { Y = -0, I = Infinity, Q = 0.10000000000000001 }", new YiqColor(-0.0, double.PositiveInfinity, 0.1) },
            { "HsbColor { Hue = 32767, Saturation = 0, Brightness = 65535 }",
              new HsbColor(Paletrix.HueUndefined, 0, ushort.MaxValue) },
        };
        foreach (var text in texts)
            Check("text", text.Value.ToString(), text.Key);
        Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
    }

    static int NotFound()
    {
        try {
            Paletrix.EnsureLoaded();
            Console.WriteLine("the library loaded");
            return 1;
        } catch (DllNotFoundException e) {
            Console.WriteLine(e.Message);
            foreach (string word in new[] { "LD_LIBRARY_PATH", "libpaletrix.so.0", "<dllmap dll=\"paletrix\"", "SetDllImportResolver" })
                Check("the message names " + word, e.Message.Contains(word).ToString(), "True");
            return failed == 0 ? 0 : 1;
        }
    }

    static int Main(string[] args)
    {
        if (args[0] == "--not-found")
            return NotFound();
        Paletrix.EnsureLoaded();
        var sizes = new Dictionary<Type, int> {
            { typeof(RgbColor), 3 }, { typeof(HsbColor), 6 }, { typeof(YiqColor), 24 }, { typeof(HsiColor), 24 } };
        foreach (var size in sizes)
            Check(size.Key.Name + " bytes", Marshal.SizeOf(size.Key).ToString(), size.Value.ToString());
        CheckText();
        int fixedChecks = passed + failed;
        RunTable(args[0]);
        Console.WriteLine("{0} passed, {1} failed", passed, failed);
        return failed == 0 && passed > fixedChecks ? 0 : 1;
    }
}
