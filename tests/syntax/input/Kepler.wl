(* ::Package:: *)
(* Kepler.wl: orbits from Kepler's equation, with a small plotting helper.
   (* nested comments are allowed *)
   TODO: add hyperbolic orbits *)
BeginPackage["Kepler`"]

eccentricAnomaly::usage = "eccentricAnomaly[m, e] solves \"Kepler\"'s equation.";
orbitPlot::usage = "orbitPlot[e] draws one orbit.";

Begin["`Private`"]

eccentricAnomaly[m_?NumericQ, e_Real /; 0 <= e < 1] :=
  Module[{ea = m, delta = 1., n = 0},
    While[Abs[delta] > 10^-12 && n < 50,
      delta = (ea - e Sin[ea] - m)/(1 - e Cos[ea]);
      ea -= delta;
      n++
    ];
    If[n == 50, Message[eccentricAnomaly::noconv]; $Failed, ea]
  ]

orbitPlot[e_, opts___] := ParametricPlot[
  {Cos[t] - e, Sqrt[1 - e^2] Sin[t]}, {t, 0, 2 Pi}, opts, PlotRange -> All]

radii = Table[1 - e Cos[eccentricAnomaly[m, e]], {m, 0, 2 Pi, Pi/8}] /. e -> 0.3;
squares = Map[#^2 &, {1, 2, 3}];
pairs = MapThread[{#1, #2} &, {Range[3], squares}];
big = 2^^1011 + 16^^FF + 1.5`20 + 3*^-2;
assoc = <|"a" -> 1, "b" :> RandomReal[]|>;
Print["radii: ", Length[radii], " first: ", First[radii], " ", $Version];
Which[radii === {}, None, True, Null];
Switch[Head[big], Integer, "int", _, "other"]

End[]
EndPackage[]
