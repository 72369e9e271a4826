// paletrix for .NET and Mono hosts. Every record is blittable and goes by
// address: inputs as [In] ref, outputs as out (an `in` parameter would need
// C# 7.2, and Mono passes it by value).
//
// "paletrix" is found as paletrix.dll on Windows (the DLL search order), and
// as libpaletrix.so on Linux, in the directories of LD_LIBRARY_PATH and the
// linker cache; the versioned libpaletrix.so.0 alone is not found: keep the
// libpaletrix.so link beside it, or map the name (Mono: <dllmap
// dll="paletrix" target="libpaletrix.so.0"/> in the program's .config; .NET:
// NativeLibrary.SetDllImportResolver).
using System.Runtime.InteropServices;

[StructLayout(LayoutKind.Sequential, Pack = 1)]      // 3 bytes
public struct RgbColor { public byte Red, Green, Blue; }

[StructLayout(LayoutKind.Sequential, Pack = 1)]      // 6 bytes
public struct HsbColor { public ushort Hue, Saturation, Brightness; }

[StructLayout(LayoutKind.Sequential, Pack = 1)]      // 24 bytes
public struct YiqColor { public double Y, I, Q; }

[StructLayout(LayoutKind.Sequential, Pack = 1)]      // 24 bytes, hue in radians
public struct HsiColor { public double Hue, Saturation, Intensity; }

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
}
