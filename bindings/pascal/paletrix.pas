{ paletrix for Free Pascal and Delphi hosts: the records and the six
  functions of paletrix.dll (libpaletrix.so on Linux), bound by name.

  Every record goes by address: the input as constref (Free Pascal) or
  const [Ref] (Delphi), since a plain const record parameter of a cdecl
  function may be passed by value; unlike var, these take a typed constant
  ($J-) and a function's result too.

  Where the library is found: a Windows program looks for paletrix.dll in
  the DLL search order (its own directory first).  On Linux, Free Pascal
  links against libpaletrix.so (-Fl<dir>) and the program then loads
  libpaletrix.so.0 through LD_LIBRARY_PATH, its run path or the linker
  cache; this unit links libc, without which a Free Pascal program that
  loads a shared library fails at exit. }
unit paletrix;

{$IFDEF FPC}
  {$MODE DELPHI}
  {$IFDEF UNIX}
    {$LINKLIB c}
  {$ENDIF}
{$ENDIF}

interface

const
{$IFDEF MSWINDOWS}
  PaletrixLibrary = 'paletrix.dll';
{$ELSE}
  PaletrixLibrary = 'paletrix';
{$ENDIF}

  { Hue of a colour that has none (a grey); 32767.0 in an HSI hue. }
  HueUndefined = 32767;

type
  { 3 bytes, red first. }
  TRgbColor = packed record
    Red, Green, Blue: Byte;
  end;
  { 6 bytes: degrees 0..359 or HueUndefined, and 0..255 twice. }
  THsbColor = packed record
    Hue, Saturation, Brightness: Word;
  end;
  { 24 bytes, on the 0..255 scale of the channels. }
  TYiqColor = packed record
    Y, I, Q: Double;
  end;
  { 24 bytes; hue in radians, NaN for a grey. }
  THsiColor = packed record
    Hue, Saturation, Intensity: Double;
  end;

procedure ClrHSIToRgb({$IFDEF FPC}constref{$ELSE}const [Ref]{$ENDIF} Hsi: THsiColor;
  out Rgb: TRgbColor); cdecl;
  external PaletrixLibrary name 'ClrHSIToRgb';
procedure ClrHsbToRgb({$IFDEF FPC}constref{$ELSE}const [Ref]{$ENDIF} Hsb: THsbColor;
  out Rgb: TRgbColor); cdecl;
  external PaletrixLibrary name 'ClrHsbToRgb';
procedure ClrRgbToHSI({$IFDEF FPC}constref{$ELSE}const [Ref]{$ENDIF} Rgb: TRgbColor;
  out Hsi: THsiColor); cdecl;
  external PaletrixLibrary name 'ClrRgbToHSI';
procedure ClrRgbToHsb({$IFDEF FPC}constref{$ELSE}const [Ref]{$ENDIF} Rgb: TRgbColor;
  out Hsb: THsbColor); cdecl;
  external PaletrixLibrary name 'ClrRgbToHsb';
procedure ClrRgbToYIQ({$IFDEF FPC}constref{$ELSE}const [Ref]{$ENDIF} Rgb: TRgbColor;
  out Yiq: TYiqColor); cdecl;
  external PaletrixLibrary name 'ClrRgbToYIQ';
procedure ClrYIQToRgb({$IFDEF FPC}constref{$ELSE}const [Ref]{$ENDIF} Yiq: TYiqColor;
  out Rgb: TRgbColor); cdecl;
  external PaletrixLibrary name 'ClrYIQToRgb';

implementation

end.
