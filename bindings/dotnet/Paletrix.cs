// paletrix for .NET and Mono hosts. Every record is blittable and goes by
// address: inputs as [In] ref, outputs as out (an `in` parameter would need
// C# 7.2, and Mono passes it by value). The value-returning conversions
// (RgbToHsb and the others) take their input by value, so that a readonly
// field or a property's result can be passed too.
//
// "paletrix" is found as paletrix.dll on Windows (the DLL search order), and
// as libpaletrix.so on Linux, in the directories of LD_LIBRARY_PATH and the
// linker cache; the versioned libpaletrix.so.0 alone is not found: keep the
// libpaletrix.so link beside it, or map the name (Mono: a dllmap in the
// program's .config; .NET: NativeLibrary.SetDllImportResolver).
using System;
using System.Globalization;
using System.Runtime.InteropServices;

[StructLayout(LayoutKind.Sequential, Pack = 1)]      // 3 bytes
public struct RgbColor
{
    public byte Red, Green, Blue;
    public RgbColor(byte red, byte green, byte blue) { Red = red; Green = green; Blue = blue; }
    public override string ToString() { return Paletrix.Text("RgbColor", "Red", Red, "Green", Green, "Blue", Blue); }
}

[StructLayout(LayoutKind.Sequential, Pack = 1)]      // 6 bytes
public struct HsbColor
{
    public ushort Hue, Saturation, Brightness;
    public HsbColor(ushort hue, ushort saturation, ushort brightness) { Hue = hue; Saturation = saturation; Brightness = brightness; }
    public override string ToString() { return Paletrix.Text("HsbColor", "Hue", Hue, "Saturation", Saturation, "Brightness", Brightness); }
}

[StructLayout(LayoutKind.Sequential, Pack = 1)]      // 24 bytes
public struct YiqColor
{
    public double Y, I, Q;
    public YiqColor(double y, double i, double q) { Y = y; I = i; Q = q; }
    public override string ToString() { return Paletrix.Text("YiqColor", "Y", Y, "I", I, "Q", Q); }
}

[StructLayout(LayoutKind.Sequential, Pack = 1)]      // 24 bytes, hue in radians
public struct HsiColor
{
    public double Hue, Saturation, Intensity;
    public HsiColor(double hue, double saturation, double intensity) { Hue = hue; Saturation = saturation; Intensity = intensity; }
    public override string ToString() { return Paletrix.Text("HsiColor", "Hue", Hue, "Saturation", Saturation, "Intensity", Intensity); }
}

public static class Paletrix
{
    public const ushort HueUndefined = 32767;
    const string Library = "paletrix";
    const CallingConvention Cdecl = CallingConvention.Cdecl;

    [DllImport(Library, CallingConvention = Cdecl)] public static extern void ClrHSIToRgb([In] ref HsiColor hsi, out RgbColor rgb);
    [DllImport(Library, CallingConvention = Cdecl)] public static extern void ClrHsbToRgb([In] ref HsbColor hsb, out RgbColor rgb);
    [DllImport(Library, CallingConvention = Cdecl)] public static extern void ClrRgbToHSI([In] ref RgbColor rgb, out HsiColor hsi);
    [DllImport(Library, CallingConvention = Cdecl)] public static extern void ClrRgbToHsb([In] ref RgbColor rgb, out HsbColor hsb);
    [DllImport(Library, CallingConvention = Cdecl)] public static extern void ClrRgbToYIQ([In] ref RgbColor rgb, out YiqColor yiq);
    [DllImport(Library, CallingConvention = Cdecl)] public static extern void ClrYIQToRgb([In] ref YiqColor yiq, out RgbColor rgb);

    public static RgbColor HsiToRgb(HsiColor hsi) { RgbColor rgb; ClrHSIToRgb(ref hsi, out rgb); return rgb; }
    public static RgbColor HsbToRgb(HsbColor hsb) { RgbColor rgb; ClrHsbToRgb(ref hsb, out rgb); return rgb; }
    public static HsiColor RgbToHsi(RgbColor rgb) { HsiColor hsi; ClrRgbToHSI(ref rgb, out hsi); return hsi; }
    public static HsbColor RgbToHsb(RgbColor rgb) { HsbColor hsb; ClrRgbToHsb(ref rgb, out hsb); return hsb; }
    public static YiqColor RgbToYiq(RgbColor rgb) { YiqColor yiq; ClrRgbToYIQ(ref rgb, out yiq); return yiq; }
    public static RgbColor YiqToRgb(YiqColor yiq) { RgbColor rgb; ClrYIQToRgb(ref yiq, out rgb); return rgb; }

    // Loads the library now, or throws a DllNotFoundException that says where
    // it is looked for; otherwise the first conversion fails, and under Mono
    // with a message that names neither the file nor a remedy.
    public static void EnsureLoaded()
    {
        var black = new RgbColor();
        HsbColor hsb;
        try {
            ClrRgbToHsb(ref black, out hsb);
        } catch (DllNotFoundException e) {
            throw new DllNotFoundException(NotFound(e.Message), e);
        } catch (BadImageFormatException e) {
            throw new DllNotFoundException(NotFound(e.Message), e);
        }
    }

    static string NotFound(string reason)
    {
        string bits = IntPtr.Size == 8 ? "64-bit" : "32-bit";
        if (Environment.OSVersion.Platform == PlatformID.Win32NT)
            return "paletrix.dll did not load; put the " + bits + " paletrix.dll (this process is " + bits +
                   ") beside the program or in a directory of PATH. The runtime said: " + reason;
        return "libpaletrix.so did not load; put its directory in LD_LIBRARY_PATH (or the linker cache). " +
               "Where only libpaletrix.so.0 is there, keep the libpaletrix.so link beside it or map the name: " +
               "under Mono, <dllmap dll=\"paletrix\" target=\"libpaletrix.so.0\"/> in the program's .config; " +
               "under .NET, NativeLibrary.SetDllImportResolver. The runtime said: " + reason;
    }

    // "Name { A = 1, B = 2, C = 3 }", as C# records print, in every culture;
    // every double as text that reads back as the same bits.
    internal static string Text(string type, string a, object x, string b, object y, string c, object z)
    {
        return type + " { " + a + " = " + Number(x) + ", " + b + " = " + Number(y) + ", " + c + " = " + Number(z) + " }";
    }

    static string Number(object value)
    {
        if (!(value is double))
            return Convert.ToString(value, CultureInfo.InvariantCulture);
        double d = (double)value;
        if (d == 0 && 1 / d < 0)
            return "-0";                       // Mono and .NET Framework print "0"
        // 17 digits: Mono's "R" does not always read back as d.
        return d.ToString("G17", CultureInfo.InvariantCulture);
    }
}
