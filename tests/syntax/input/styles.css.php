/* SPDX-License-Identifier: MIT */
/* Styles for the project dashboard.
 * TODO: move the colour tokens into their own layer.
 */
<?php header('Content-Type: text/css; charset=utf-8');
$theme = require __DIR__ . '/theme.php'; ?>
@charset "UTF-8";
@import url("reset.css") layer(reset);
@import "print.css" print;
@namespace svg url(http://www.w3.org/2000/svg);
@layer reset, base, components;

  --accent: <?= $theme['accent'] ?? '#d9361e' ?>;
:root {
  --brand: #1e6fd9;
  --brand-dark: #0b3d91cc;
  --gap: 1.25rem;
  --shadow: 0 1px 3px rgb(0 0 0 / 25%);
  color-scheme: light dark;
}

@font-face {
  font-family: "Inter Var";
  src: url(fonts/inter.woff2) format("woff2"),
       url('fonts/inter.woff') format('woff');
  font-display: swap;
  unicode-range: U+0000-00FF, U+4??;
}

html,
body {
  margin: 0;
  padding: 0;
  font: 16px/1.5 system-ui, sans-serif;
  background-color: WhiteSmoke;
}

body > header .title,
nav a:not(.active):hover,
#sidebar ul li::before {
  color: var(--brand, blue);
  text-decoration: underline dotted;
}

a[href^="https:"],
a[target=_blank],
input[type="checkbox" i] {
  padding-inline-end: calc(var(--gap) * 2 - 4px);
}

table tr:nth-child(2n + 1),
ol li:nth-of-type(odd),
.grid > *:nth-child(3n of .card) {
  background: hsl(210deg 40% 96%);
}

.card {
  display: grid;
  grid-template-columns: repeat(auto-fill, minmax(12rem, 1fr));
  grid-template-areas: "header header"
                       "aside  main";
  gap: var(--gap);
  border: 1px solid #ccc;
  border-radius: .5em;
  box-shadow: var(--shadow),
              inset 0 0 0 1px rgba(255, 255, 255, 0.1);
  transition: opacity 150ms ease-in-out, transform 0.2s cubic-bezier(0.4, 0, 0.2, 1);
  transform: translate(-50%, -50%) rotate(-2.5e1deg);
  z-index: 10 !important;

  /* Nested rules */
  &:hover {
    outline: 2px solid currentcolor;
  }

  & .body p:first-child {
    margin-block-start: 0;
  }

  .dark & {
    color: #fff;
  }

  @media (width < 40em) {
    grid-template-columns: 1fr;
  }
}

.quote::after {
  content: "\201D  \"closed\"";
  content: 'it\'s a \
continued line';
}

@media screen and (min-width: 768px) and (prefers-color-scheme: dark) {
  .sidebar {
    position: sticky;
    top: 0;
    width: clamp(200px, 25vw, 320px);
  }
}

@media not print {
  .no-print { display: none; }
}

@supports (display: grid) and (not (display: inline-grid)) {
  .layout { display: grid; }
}

@container sidebar (min-width: 400px) {
  .card { flex-direction: row-reverse; }
}

@keyframes spin {
  from { transform: rotate(0turn); }
  50%, 75.5% { opacity: 0.5; }
  to { transform: rotate(1turn); }
}

@page :first {
  margin: 2cm 1.5cm;
}

@property --angle {
  syntax: '<angle>';
  inherits: false;
  initial-value: 0deg;
}

@layer components {
  .button {
    background-image: linear-gradient(to right, #fafafa 0%, var(--brand) 100%);
    cursor: pointer;
    -webkit-user-select: none;
    user-select: none;
  }
}

svg|circle { fill: rebeccapurple; }

.broken { color: #12345; }

<?php foreach ($theme['badges'] as $name => $colour): ?>
.badge-<?= $name ?> { background: <?= $colour ?>; }
<?php endforeach; ?>
