{ Runs the shared table of conversions through the paletrix unit, comparing
  every field bit for bit; exits 1 on any difference.  The doubles never pass
  through the FPU here: they are moved in and out as their bits, so that the
  host's unmasked exceptions meet only what the library computes.
      test_paletrix CASES }
program test_paletrix;

{$MODE DELPHI}
{$J-}

uses
  paletrix;

const
  { A typed constant, read-only here, and below a function's result: inputs
    that a var parameter refuses. }
  Navy: TRgbColor = (Red: 16; Green: 32; Blue: 58);

function NavyHsb: THsbColor;
begin
  Result.Hue := 217;
  Result.Saturation := 185;
  Result.Brightness := 58;
end;

var
  Passed, Failed: Integer;

procedure Check(const What, Got, Expected: string);
begin
  if Got = Expected then
    Inc(Passed)
  else begin
    Inc(Failed);
    WriteLn(What, ': got ', Got, ', expected ', Expected);
  end;
end;

function IntText(Value: LongInt): string;
begin
  Str(Value, Result);
end;

function WordOf(const Token: string): Word;
var
  Code: Integer;
begin
  Val(Token, Result, Code);
  if Code <> 0 then
    Halt(2);
end;

procedure SetBits(out Field: Double; const Token: string);
var
  Bits: QWord;
  K: Integer;
begin
  Bits := 0;
  for K := 3 to Length(Token) do
    Bits := Bits * 16 + QWord(Pos(Token[K], '0123456789ABCDEF') - 1);
  Move(Bits, Field, SizeOf(Field));
end;

function BitsText(var Field: Double): string;
var
  Bits: QWord;
begin
  Move(Field, Bits, SizeOf(Bits));
  Result := '0x' + HexStr(Bits, 16);
end;

function RgbOf(const T: array of string): TRgbColor;
begin
  Result.Red := Byte(WordOf(T[1]));
  Result.Green := Byte(WordOf(T[2]));
  Result.Blue := Byte(WordOf(T[3]));
end;

function RgbText(const Rgb: TRgbColor): string;
begin
  Result := IntText(Rgb.Red) + ' ' + IntText(Rgb.Green) + ' ' + IntText(Rgb.Blue);
end;

{ The function named by T[0], on the input fields T[1..3]; its output as
  the table writes it. }
function Run(const T: array of string): string;
var
  Rgb: TRgbColor;
  Hsb: THsbColor;
  Yiq: TYiqColor;
  Hsi: THsiColor;
begin
  if T[0] = 'ClrRgbToHsb' then begin
    Rgb := RgbOf(T);
    ClrRgbToHsb(Rgb, Hsb);
    Result := IntText(Hsb.Hue) + ' ' + IntText(Hsb.Saturation) + ' ' + IntText(Hsb.Brightness);
  end else if T[0] = 'ClrRgbToYIQ' then begin
    Rgb := RgbOf(T);
    ClrRgbToYIQ(Rgb, Yiq);
    Result := BitsText(Yiq.Y) + ' ' + BitsText(Yiq.I) + ' ' + BitsText(Yiq.Q);
  end else if T[0] = 'ClrRgbToHSI' then begin
    Rgb := RgbOf(T);
    ClrRgbToHSI(Rgb, Hsi);
    Result := BitsText(Hsi.Hue) + ' ' + BitsText(Hsi.Saturation) + ' ' + BitsText(Hsi.Intensity);
  end else if T[0] = 'ClrHsbToRgb' then begin
    Hsb.Hue := WordOf(T[1]);
    Hsb.Saturation := WordOf(T[2]);
    Hsb.Brightness := WordOf(T[3]);
    ClrHsbToRgb(Hsb, Rgb);
    Result := RgbText(Rgb);
  end else if T[0] = 'ClrYIQToRgb' then begin
    SetBits(Yiq.Y, T[1]);
    SetBits(Yiq.I, T[2]);
    SetBits(Yiq.Q, T[3]);
    ClrYIQToRgb(Yiq, Rgb);
    Result := RgbText(Rgb);
  end else if T[0] = 'ClrHSIToRgb' then begin
    SetBits(Hsi.Hue, T[1]);
    SetBits(Hsi.Saturation, T[2]);
    SetBits(Hsi.Intensity, T[3]);
    ClrHSIToRgb(Hsi, Rgb);
    Result := RgbText(Rgb);
  end else
    Result := 'no function ' + T[0];
end;

var
  Rgb: TRgbColor;
  Hsb: THsbColor;
  Cases: Text;
  Line: string;
  T: array[0..6] of string;
  Count, K: Integer;
begin
  Check('SizeOf(TRgbColor)', IntText(SizeOf(TRgbColor)), '3');
  Check('SizeOf(THsbColor)', IntText(SizeOf(THsbColor)), '6');
  Check('SizeOf(TYiqColor)', IntText(SizeOf(TYiqColor)), '24');
  Check('SizeOf(THsiColor)', IntText(SizeOf(THsiColor)), '24');
  ClrRgbToHsb(Navy, Hsb);
  Check('ClrRgbToHsb of a typed constant',
        IntText(Hsb.Hue) + ' ' + IntText(Hsb.Saturation) + ' ' + IntText(Hsb.Brightness), '217 185 58');
  ClrHsbToRgb(NavyHsb, Rgb);
  Check('ClrHsbToRgb of a function result', RgbText(Rgb), '16 32 58');

  Assign(Cases, ParamStr(1));
  Reset(Cases);
  while not Eof(Cases) do begin
    ReadLn(Cases, Line);
    if Pos('#', Line) > 0 then
      Line := Copy(Line, 1, Pos('#', Line) - 1);
    Count := 0;
    for K := 0 to 6 do
      T[K] := '';
    for K := 1 to Length(Line) do
      if Line[K] > ' ' then
        T[Count] := T[Count] + Line[K]
      else if (T[Count] <> '') and (Count < 6) then
        Inc(Count);
    if T[0] <> '' then
      Check(T[0] + ' ' + T[1] + ' ' + T[2] + ' ' + T[3], Run(T),
            T[4] + ' ' + T[5] + ' ' + T[6]);
  end;
  Close(Cases);

  WriteLn(Passed, ' passed, ', Failed, ' failed');
  if (Failed > 0) or (Passed <= 6) then
    Halt(1);
end.
