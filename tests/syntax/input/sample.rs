// SPDX-License-Identifier: MIT
//! Inventory bookkeeping: a small store with typed errors.
//!
//! See [`Store`] and [Item] for the main types.

#![allow(dead_code)]
#![cfg_attr(feature = "nightly", feature(test))]

use std::collections::HashMap;
use std::fmt::{self, Display};
use std::sync::{Arc, Mutex};

const MAX_ITEMS: usize = 1_000;
static MASK: u32 = 0xFF_FF;
const PERM: u16 = 0o644;
const FLAGS: u8 = 0b1010_0101;
const RATE: f64 = 3.5e-2;
const SCALE: f32 = 2.;
const BIG: f64 = 6E10_f64;
const LIMIT: i64 = -42i64;

/// One row of the inventory.
///
/// TODO: track the supplier as well.
#[derive(Debug, Clone, PartialEq)]
pub struct Item<'a> {
    pub name: &'a str,
    pub count: u32,
    tags: Vec<String>,
}

/** A failure while reading stock. */
#[derive(Debug)]
pub enum StockError {
    NotFound(String),
    Parse { line: usize, reason: &'static str },
}

impl Display for StockError {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self {
            StockError::NotFound(name) => write!(f, "no item {name:?}"),
            StockError::Parse { line, reason } => {
                write!(f, "line {}: {reason} {{literal}}", line)
            }
        }
    }
}

impl std::error::Error for StockError {}

pub trait Counter {
    fn count(&self) -> u32;
}

pub struct Store<K, V>
where
    K: std::hash::Hash + Eq,
{
    items: Arc<Mutex<HashMap<K, V>>>,
}

impl<K: std::hash::Hash + Eq + Clone, V: Clone> Store<K, V> {
    pub fn new() -> Self {
        Self { items: Arc::new(Mutex::new(HashMap::new())) }
    }

    pub fn get(&self, key: &K) -> Option<V> {
        let guard = self.items.lock().ok()?;
        guard.get(key).cloned()
    }
}

fn parse<'a>(text: &'a str) -> Result<Vec<Item<'a>>, StockError> {
    let mut items = Vec::with_capacity(MAX_ITEMS);
    'lines: for (number, line) in text.lines().enumerate() {
        let line = line.trim();
        if line.is_empty() || line.starts_with('#') {
            continue 'lines;
        }
        let Some((name, count)) = line.split_once('=') else {
            return Err(StockError::Parse { line: number + 1, reason: "missing '='" });
        };
        let count = count.trim().parse::<u32>().map_err(|_| StockError::NotFound(name.to_owned()))?;
        items.push(Item { name, count, tags: vec![] });
    }
    Ok(items)
}

macro_rules! square {
    ($x:expr) => {
        $x * $x
    };
}

async fn fetch(url: &str) -> Result<String, Box<dyn std::error::Error>> {
    let body = download(url).await?;
    Ok(body)
}

async fn download(_url: &str) -> Result<String, Box<dyn std::error::Error>> {
    Ok(String::new())
}

fn main() {
    let raw = r"C:\stock\new";
    let json = r#"{"name": "bolt", "count": 3}"#;
    let nested = r##"a "# inside"##;
    let bytes = b"\x89PNG\r\n";
    let cstr = c"hello";
    let tab = '\t';
    let smile = '\u{1F600}';
    let byte = b'a';
    let quote = '\'';
    let text = "multi-line \
                string with \"escapes\"\n";
    let tuple = (1, 2.5);
    let first = tuple.0;
    /* outer /* nested */ still comment */
    let total: u64 = (0..10).map(|x: u64| square!(x)).sum();
    let r#type = "raw identifier";
    unsafe {
        let ptr = &total as *const u64;
        println!("{} {} {raw} {json} {nested} {:?} {cstr:?}", *ptr, first, bytes);
    }
    assert_eq!(tab, '\t', "tabs differ: {}", quote);
    drop((smile, byte, text, r#type, RATE, SCALE, BIG, LIMIT, MASK, PERM, FLAGS));
    loop {
        break;
    }
    while false {}
}
