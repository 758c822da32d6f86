# SPDX-License-Identifier: MIT
# Builds the report generator and a development shell.
{ pkgs ? import <nixpkgs> { }
, lib ? pkgs.lib
, withDocs ? true
, jobs ? 4
}:

/* TODO: pin nixpkgs through a flake
   once the CI runners have caught up. */
let
  inherit (lib) optional optionals;
  inherit (pkgs) stdenv fetchurl;

  version = "2.4.1";
  ratio = 0.5;
  tiny = 1.0e-3;

  src = builtins.path {
    path = ./.;
    name = "reports-src";
  };

  fonts = fetchurl {
    url = https://example.org/fonts/report-fonts-1.2.tar.gz;
    sha256 = "0v3fn2m1kf3p3vjp2gnrw5yq4hc9kf0i1a2b3c4d5e6f7g8h9i0j";
  };

  # Attribute names may carry dashes and quotes.
  flags = rec {
    enable-pdf = true;
    enable-html = !enable-pdf || withDocs;
    level' = if jobs > 8 then "high" else "normal";
    message = "built with ${toString jobs} jobs, \"quoted\" and \${not} interpolated";
  };

  greet = name: "Hello, ${name}!";
  sum = { a, b ? 1, ... }@args: a + b;
in
stdenv.mkDerivation {
  pname = "reports";
  inherit version src;

  nativeBuildInputs = with pkgs; [ cmake ninja pkg-config ]
    ++ optional withDocs pkgs.doxygen;
  buildInputs = [ pkgs.qt6.qtbase pkgs.openssl ] ++ optionals stdenv.isLinux [ pkgs.systemd ];

  cmakeFlags = [
    "-DREPORTS_DOCS=${if withDocs then "ON" else "OFF"}"
    "-DREPORTS_JOBS=${toString (jobs * 2)}"
  ];

  postPatch = ''
    substituteInPlace src/config.h.in \
      --replace '@VERSION@' '${version}'
    echo "cost: ''${PRICE:-0}" > prices.txt
    cp ${fonts} fonts.tar.gz
    echo '''quoted''' ''\t
  '';

  doCheck = assert jobs > 0; true;
  enableParallelBuilding = jobs != 1;

  passthru = {
    greeting = greet "world";
    total = sum { a = 2; };
    nested = { x.y.z = [ 1 2 3 ]; }.x.y or null;
    home = ~/reports;
    abs = /etc/reports/settings.ini;
    shellHook = if builtins.pathExists ./dev.sh then builtins.readFile ./dev.sh else "";
  };

  meta = with lib; {
    description = "Quarterly report generator";
    homepage = "https://example.org/reports";
    license = licenses.mit;
    platforms = platforms.unix;
    broken = throw "never evaluated" == null && false;
  };
}
