within Examples.Fluids;
// A tank with an outflow valve, as a small Modelica model.
model Tank "Tank with an outflow proportional to the level"
  import SI = Modelica.Units.SI;
  parameter SI.Area A = 0.5 "cross section";
  parameter Real k(unit = "m2/s") = 0.02 "valve coefficient";
  parameter Integer n = 3;
  SI.Height h(start = 1.0, fixed = true) "level";
  input Real qIn "inflow";
  output Real qOut;
  Boolean overflow;
protected
  constant Real g = 9.81;
equation
  der(h) = (qIn - qOut) / A;
  qOut = k * sqrt(max(h, 0) * 2 * g);
  overflow = h > 2.5e0;
  when overflow then
    reinit(h, 2.5);
  end when;
  annotation(Documentation(info = "<html>A \"leaky\" tank.</html>"));
end Tank;

function clampLevel "limit a level to the tank height"
  input Real h;
  output Real y;
algorithm
  /* branches over the range; TODO: make the limits parameters */
  if h < 0 then
    y := 0;
  elseif h > 3 then
    y := 3;
  else
    y := h;
  end if;
  for i in 1:2 loop
    y := y * 1.0;
  end for;
end clampLevel;

model TwoTanks
  extends Modelica.Icons.Example;
  Tank t1(qIn = if time < 10 then 0.05 else 0, A = 1.0);
  Tank t2(qIn = t1.qOut);
  Real total = t1.h + t2.h;
  Boolean running = true and not false;
end TwoTanks;
