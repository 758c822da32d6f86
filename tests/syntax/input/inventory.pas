// SPDX-License-Identifier: MIT
program Inventory;

{$mode objfpc}{$H+}
(*$R+*)

uses
  SysUtils, Classes;

const
  MaxItems = 100;
  Mask = $FF;
  Perms = &755;
  Flags = %1011;
  Rate = 1.5e-2;
  Tab = #9;
  Greeting = 'It''s open'#13#10;

type
  TItem = record
    Name: String;
    Count: Integer;
    Price: Double;
  end;

  TStock = class(TObject)
  private
    FItems: array[1..MaxItems] of TItem;
    FSize: Integer;
  public
    constructor Create;
    procedure Add(const AName: String; ACount: Integer; APrice: Double);
    function Total: Double; virtual;
    property Size: Integer read FSize;
  end;

  TNotify = procedure(Sender: TObject) of object;
  EStock = class(Exception);

  TShape = record
    X, Y: Integer;
    case Kind: Byte of
      0: (Radius: Double);
      1: (W, H: Double);
  end;

{$region 'Implementation'}
constructor TStock.Create;
begin
  inherited Create;
  FSize := 0;
end;

procedure TStock.Add(const AName: String; ACount: Integer; APrice: Double);
begin
  if FSize >= MaxItems then
    raise Exception.Create('stock is full');
  Inc(FSize);
  with FItems[FSize] do
  begin
    Name := AName;
    Count := ACount;
    Price := APrice;
  end;
end;

{ Sums count times price; FIXME: rounding }
function TStock.Total: Double;
var
  I: Integer;
begin
  Result := 0;
  for I := 1 to FSize do
    Result := Result + FItems[I].Count * FItems[I].Price;
end;
{$endregion}

var
  Stock: TStock;
  Kind: Char;
  Done: Boolean;
begin
  Stock := TStock.Create;
  try
    Stock.Add('bolts', 250, 0.04);
    Stock.Add('nuts', 400, 0.02);
    Kind := 'b';
    case Kind of
      'a'..'m': WriteLn('first half');
      'n'..'z': WriteLn('second half');
    else
      WriteLn('other');
    end;
    Done := (Stock.Size > 1) and not False;
    repeat
      WriteLn(Format('%d items, %.2f total', [Stock.Size, Stock.Total]), Tab, Greeting);
      Done := True;
    until Done;
    while Stock.Size < 0 do
      Break;
    if Stock = nil then Exit;
  finally
    FreeAndNil(Stock);
  end;
  WriteLn(Mask shr 4, Perms, Flags, Rate, ' ', SizeOf(TItem), ' ', Ord(High(Char)));
end.
