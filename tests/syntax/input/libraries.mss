/* SPDX-License-Identifier: MIT
   Style of the public-library layer. TODO: icons below zoom 14. */
@water: #b5d0d0;
@library-fill: #f2efe9;
@library-line: darken(@library-fill, 30%);
@label-font: "DejaVu Sans Book", "Noto Sans Regular";
@halo: rgba(255, 255, 255, 0.6);

Map {
  background-color: @water;
  buffer-size: 256;
}

// Buildings of libraries, with their outline
#libraries[zoom >= 14] {
  polygon-fill: @library-fill;
  polygon-opacity: 0.9;
  line-color: @library-line;
  line-width: 0.5;
  [zoom >= 16] {
    line-width: 1.2;
    line-dasharray: 4, 2;
  }
  [access = 'private'] {
    polygon-fill: lighten(@library-fill, 5%);
    polygon-pattern-file: url('patterns/hatch.png');
  }
  ::outline {
    line-color: white;
    line-width: 3;
    line-join: round;
    line-cap: butt;
    comp-op: multiply;
  }
}

#libraries::label[zoom >= 15]["name" != null] {
  text-name: [name];
  text-face-name: @label-font;
  text-size: 10;
  text-fill: #5a3e1b;
  text-halo-fill: @halo;
  text-halo-radius: 1.5;
  text-placement: interior;
  text-wrap-width: 60;
  text-transform: uppercase;
  [zoom >= 17] { text-size: 12; }
}

#libraries.amenity[type = "library"][books > 10000],
#bookshops[zoom >= 17] {
  marker-file: url('symbols/library.svg');
  marker-width: 12px;
  marker-fill: #734a08;
  marker-allow-overlap: false;
  marker-placement: point;
}

#shelves[zoom > 18][category =~ '^fic.*'] {
  shield-name: [ref] + " " + [name];
  shield-file: url("shields/book.png");
  shield-face-name: @label-font;
  shield-spacing: 80;
  shield-min-distance: 20;
  line-offset: -2;
  opacity: 0.75;
  image-filters: agg-stack-blur(2, 2);
}
