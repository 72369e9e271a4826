// Runs the shared table of conversions through Paletrix.cs, comparing every
// field bit for bit; exits 1 on any difference.
//     mono PaletrixTest.exe CASES
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Runtime.InteropServices;

static class PaletrixTest
{
    static int Int(string token) { return int.Parse(token, CultureInfo.InvariantCulture); }

    static double Bits(string token)
    {
        return BitConverter.Int64BitsToDouble(unchecked((long)Convert.ToUInt64(token.Substring(2), 16)));
    }

    static string Text(double value) { return "0x" + BitConverter.DoubleToInt64Bits(value).ToString("X16"); }

    static string[] Fields(RgbColor c) { return new[] { c.Red.ToString(), c.Green.ToString(), c.Blue.ToString() }; }
    static string[] Fields(HsbColor c) { return new[] { c.Hue.ToString(), c.Saturation.ToString(), c.Brightness.ToString() }; }
    static string[] Fields(YiqColor c) { return new[] { Text(c.Y), Text(c.I), Text(c.Q) }; }
    static string[] Fields(HsiColor c) { return new[] { Text(c.Hue), Text(c.Saturation), Text(c.Intensity) }; }

    static RgbColor Rgb(string[] f) { return new RgbColor { Red = (byte)Int(f[0]), Green = (byte)Int(f[1]), Blue = (byte)Int(f[2]) }; }

    static string[] Run(string name, string[] f)
    {
        RgbColor rgb;
        switch (name) {
        case "ClrRgbToHsb": { var input = Rgb(f); HsbColor hsb; Paletrix.ClrRgbToHsb(ref input, out hsb); return Fields(hsb); }
        case "ClrRgbToYIQ": { var input = Rgb(f); YiqColor yiq; Paletrix.ClrRgbToYIQ(ref input, out yiq); return Fields(yiq); }
        case "ClrRgbToHSI": { var input = Rgb(f); HsiColor hsi; Paletrix.ClrRgbToHSI(ref input, out hsi); return Fields(hsi); }
        case "ClrHsbToRgb": {
            var input = new HsbColor { Hue = (ushort)Int(f[0]), Saturation = (ushort)Int(f[1]), Brightness = (ushort)Int(f[2]) };
            Paletrix.ClrHsbToRgb(ref input, out rgb);
            break;
        }
        case "ClrYIQToRgb": {
            var input = new YiqColor { Y = Bits(f[0]), I = Bits(f[1]), Q = Bits(f[2]) };
            Paletrix.ClrYIQToRgb(ref input, out rgb);
            break;
        }
        case "ClrHSIToRgb": {
            var input = new HsiColor { Hue = Bits(f[0]), Saturation = Bits(f[1]), Intensity = Bits(f[2]) };
            Paletrix.ClrHSIToRgb(ref input, out rgb);
            break;
        }
        default: throw new ArgumentException("no function " + name);
        }
        return Fields(rgb);
    }

    static int Main(string[] args)
    {
        int passed = 0, failed = 0;
        var sizes = new Dictionary<Type, int> {
            { typeof(RgbColor), 3 }, { typeof(HsbColor), 6 }, { typeof(YiqColor), 24 }, { typeof(HsiColor), 24 } };
        foreach (var size in sizes) {
            if (Marshal.SizeOf(size.Key) == size.Value) { passed++; continue; }
            Console.WriteLine("{0} is {1} bytes, not {2}", size.Key.Name, Marshal.SizeOf(size.Key), size.Value);
            failed++;
        }
        foreach (string line in File.ReadAllLines(args[0])) {
            string[] t = line.Split('#')[0].Split((char[])null, StringSplitOptions.RemoveEmptyEntries);
            if (t.Length == 0)
                continue;
            string expected = string.Join(" ", t, 4, 3);
            string got = string.Join(" ", Run(t[0], new[] { t[1], t[2], t[3] }));
            if (got == expected) { passed++; continue; }
            Console.WriteLine("{0} {1} {2} {3}: got {4}, expected {5}", t[0], t[1], t[2], t[3], got, expected);
            failed++;
        }
        Console.WriteLine("{0} passed, {1} failed", passed, failed);
        return failed == 0 && passed > sizes.Count ? 0 : 1;
    }
}
