#!/bin/sh
for f in "$@"; do
  echo "$f" >&2
done
