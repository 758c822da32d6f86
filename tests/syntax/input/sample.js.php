#!/usr/bin/env node
// SPDX-License-Identifier: MIT
<?php /* Served by the asset controller with the user's settings. */ ?>
const API_BASE = "<?= htmlspecialchars($apiBase, ENT_QUOTES) ?>";
const CURRENT_USER = <?php echo json_encode($user); ?>;
// vim: set ts=2 sw=2 et:
'use strict';

import fs, { readFile as read, writeFile } from "node:fs/promises";
import * as path from 'node:path';
import config from "./config.json" with { type: "json" };
export { formatBytes as bytes, Inventory };
export * from "./helpers.mjs";

// #region Constants
const MAX_ITEMS = 1_000;
const MASK = 0xFF_FF;
const FLAGS = 0b1010_0101;
const MODE = 0o755;
const LEGACY = 0755;
const BIG = 9007199254740993n;
const RATIO = .75, SCALE = 1.5e-3, HUGE = 6.02E23, WHOLE = 10.;
const NOTHING = [null, undefined, NaN, Infinity, true, false];
// #endregion

/**
 * Formats a byte count for people to read.
 * See {@link https://en.wikipedia.org/wiki/Byte the article} for units.
 * @param {number} bytes - the count, at least 0
 * @param {Object} [options] - output settings
 * @param {string} [options.unit="auto"] - forced unit
 * @returns {string} the formatted size, e.g. "1.5 kB"
 * @throws {RangeError} when bytes is negative
 * Contact: maintainer@example.org
 */
function formatBytes(bytes, options = {}) {
  if (bytes < 0) {
    throw new RangeError(`negative size: ${bytes}`);
  }
  const units = ['B', 'kB', 'MB', 'GB'];
  let i = 0;
  while (bytes >= 1024 && i < units.length - 1) {
    bytes /= 1024;
    i++;
  }
  return `${bytes.toFixed(i === 0 ? 0 : 1)} ${units[i]}`;
}

/* TODO: move the parsers to their own module.
   They are only used by the command line. */
const SKU = /^[A-Z]{3}-\d{4,6}(?:-[a-z]+)?$/u;
const TAG = /<(?<name>[\w-]+)[^>]*>/giv;
const SLASHES = /[/\]\\]+/g;
const half = MAX_ITEMS / 2 / SCALE;
let hits = 0;
const next = hits++ / 2;
const average = (a, b) => (a + b) / 2;

function logged(method, context) {
  return function (...args) {
    console.debug(`${String(context.name)}(${args.join(', ')})`);
    return method.apply(this, args);
  };
}

class Inventory extends Map {
  static #instances = 0;
  #log = [];

  /** @type {Map<string, number>} */
  prices = new Map();

  constructor(name) {
    super();
    this.name = name;
    Inventory.#instances += 1;
  }

  static get count() {
    return Inventory.#instances;
  }

  get total() {
    let sum = 0;
    for (const [sku, qty] of this) {
      sum += qty * (this.prices.get(sku) ?? 0);
    }
    return sum;
  }

  set label(value) {
    this.name = String(value).trim();
  }

  @logged
  add(sku, qty = 1) {
    if (!SKU.test(sku)) {
      console.warn("bad SKU: \"%s\"", sku);
      return false;
    }
    this.set(sku, (this.get(sku) || 0) + qty);
    this.#log.push({ sku, qty, at: Date.now() });
    return true;
  }

  *entriesBelow(limit) {
    for (const [sku, qty] of this.entries()) {
      if (qty < limit) yield sku;
    }
  }

  async load(file) {
    try {
      const text = await read(file, { encoding: 'utf8' });
      const data = JSON.parse(text);
      Object.entries(data).forEach(([k, v]) => this.add(k, v));
    } catch (err) {
      if (err instanceof SyntaxError) {
        console.error('broken file:\t' + path.basename(file));
      } else {
        throw err;
      }
    } finally {
      this.#log.length = 0;
    }
  }
}

function* ids(start = 0) {
  let n = start;
  while (true) yield n++;
}

const report = (inv) => `Inventory "${inv.name}":
  items: ${inv.size}, value: ${formatBytes(inv.total, { unit: `${'k'}B` })}
  nested: ${ { a: 1, b: { c: 2 } }.b.c }`;

const html = String.raw`<p class="x">\n stays raw</p>`;
const escapes = "tab\t, hex \x41, unicode \u00e9 \u{1F600}, octal \101, quote \' \
continued";

switch (typeof config.mode) {
  case 'string':
    break;
  default:
    void 0;
}

const dynamic = await import('./plugin.mjs');
console.log(import.meta.url, dynamic?.default, globalThis.process?.argv.slice(2));
label: for (let k = 0; k < 3; k++) {
  if (k % 2) continue label;
  debugger;
}

setTimeout(() => {
  const inv = new Inventory('main');
  inv.add('ABC-1234', 3);
  delete inv.prices;
  console.log(report(inv), parseInt('42', 10), isNaN(half), average(1, 2));
}, 250);
<?php if ($debug): ?>
console.debug('assets ready', API_BASE);
<?php endif; ?>
const badge = <span className="badge" title={label}>{label} &amp; <Count value='<?= $count ?>' /></span>;
