% SPDX-License-Identifier: CC0-1.0
% A round for the reading group's choir. TODO: add the second verse.
\version "2.24.0"
\language "nederlands"
\include "articulate.ly"

\header {
  title = "Three \"Books\""
  composer = "J. Beispiel"
  tagline = ##f
}

%{
  The melody is sung as a round in three parts;
  each part enters after two bars.
%}

global = {
  \key g \major
  \time 3/4
  \tempo "Andante" 4 = 96
  \partial 4
}

melody = \relative c'' {
  \global
  d4 |
  g,2 a4 | b2 c4 | d2.~ | d2 b8( c) |
  d4-. e-- fis-> | g2\fermata r4 |
  <g b d>2 q4 | cis,4\p( d\< e | fis2\!) r4 |
  a8[ b] c4-^ d_. | e'2\f\> d4\! |
  g,4 bes es | aeses eisis r |
  \tuplet 3/2 { g8 a b } c4 d |
  R2.*2 |
  g,2. \bar "|."
}

words = \lyricmode {
  Read -- ing is to the mind __ what ex -- er -- cise
  is to the bo -- dy, and a book __ a friend.
}

\score {
  \new ChoirStaff <<
    \new Staff \with { instrumentName = "Part 1" } {
      \new Voice = "one" { \melody }
    }
    \new Lyrics \lyricsto "one" \words
    \new Staff = "two" {
      \set Staff.midiInstrument = #"choir aahs"
      \override Staff.TimeSignature.stencil = ##f
      R2. R2. \melody
    }
    \new ChordNames \chordmode { g2. c g d:7 }
  >>
  \layout {
    indent = 0
    #(set-global-staff-size 18)
  }
  \midi {
    \tempo 4 = 96
  }
}

\markup {
  \column {
    \line { \bold "Note:" sing \italic softly in the last bar. }
    \line { Tempo: #(number->string 96) beats a minute }
  }
}
scale = #(define-music-function (n) (number?) #{ c'4 #})
