% SPDX-License-Identifier: MIT
% Figures for the reading-list manual. TODO: use the house colours.
prologues := 3;
outputtemplate := "%j-%c.mps";
input TEX;

numeric u; u := 1cm;
color shelfcolour; shelfcolour := (0.2, 0.4, 0.6);
pair a, b;
path p;
string caption;
boolean framed; framed := true;

verbatimtex
\documentclass{article}
\begin{document}
etex

% A book as a rectangle of the given height.
vardef book(expr x, h) =
  save r; path r;
  r := (x, 0) -- (x + 0.4u, 0) -- (x + 0.4u, h) -- (x, h) -- cycle;
  r
enddef;

def shelf(expr n) =
  for i = 0 upto n - 1:
    fill book(i * 0.5u, (1 + (i mod 3) / 2) * u) withcolor shelfcolour;
    draw book(i * 0.5u, (1 + (i mod 3) / 2) * u);
  endfor
enddef;

primarydef w over h = (w / h) enddef;

beginfig(1);
  pickup pencircle scaled 0.8pt;
  shelf(7);
  draw (-0.2u, 0) -- (4u, 0) withpen pencircle scaled 2pt;
  label.bot(btex \textit{Novels} etex, (1.8u, -0.2u));
  if framed:
    draw bbox currentpicture dashed evenly;
  fi
endfig;

beginfig(2);
  a := (0, 0); b := (3u, 1u);
  p := a{up} .. controls (1u, 2u) and (2u, -1u) .. b{right};
  drawarrow p withcolor red;
  dotlabel.lft("start", a);
  dotlabel.rt("end", b);
  caption := "length " & decimal length p;
  label(caption, point 1 of p shifted (0, 0.5u));
  z1 = (0.5u, 1.5u); z2 = z1 rotated 30;
  draw z1 -- z2 withcolor 0.5white;
  for k = 1 step 1 until 3:
    draw fullcircle scaled (k * 0.3u) shifted b;
  endfor
  exitif false;
  clip currentpicture to bbox currentpicture;
endfig;

% METAFONT-style character, for the logo font.
beginchar("R", 10pt#, 12pt#, 0);
  penpos1(2pt, 0); penpos2(2pt, 90);
  x1 = 2pt; y1 = 0;
  penlabels(1, 2);
endchar;

message "figures done";
end
