#!/usr/bin/env Rscript
# SPDX-License-Identifier: MIT
# Summaries of sensor readings.
# FIXME: read the thresholds from a config file.

library(stats)
suppressPackageStartupMessages(require(utils))

#' Summarise a numeric vector
#'
#' Computes the mean and spread, dropping `NA` values first.
#'
#' @param x,y Numeric vectors of readings.
#' @param digits Number of digits to keep, see \code{\link{round}}.
#' @return A named list with \emph{mean} and \emph{sd}.
#' @examples
#' summarise_readings(c(1, 2, NA, 4))
#' @export
summarise_readings <- function(x, y = NULL, digits = 2L) {
  stopifnot(is.numeric(x))
  x <- x[!is.na(x)]
  if (length(x) == 0) {
    return(list(mean = NA_real_, sd = NA_real_))
  } else if (length(x) < 2) {
    warning("only one reading")
  }
  list(mean = round(mean(x), digits), sd = round(sd(x), digits))
}

threshold <<- 0.75
limits = c(low = -1.5e3, high = 2.5E+3, mid = .5, tiny = 1e-8)
counts <- c(1L, 0x1FL, 0xFF, 42, 3i)
flags <- c(TRUE, FALSE, NA, NULL, Inf, NaN, NA_integer_, NA_character_)
10 -> ten
20 ->> twenty

# Raw strings keep backslashes; the dashes let the text hold )".
windows_path <- r"(C:\data\readings.csv)"
pattern <- R"[^\d+\.\d*$]"
nested <- r"---(a raw string with )" and )-" inside)---"
braces <- r'{single-quoted {raw}}'

escaped <- "tab\there \"quoted\" \x41 \u{00e9} \\ done"
single <- 'it\'s fine'
multi <- "a string
that spans two lines"

`odd name` <- 3
.hidden <- function() invisible(NULL)

square <- \(v) v^2
cube <- function(v) v ^ 3

classify <- function(values) {
  vapply(values, function(v) {
    switch(
      as.character(sign(v)),
      "-1" = "negative",
      "0" = "zero",
      "positive"
    )
  }, character(1))
}

normalise <- function(df, cols) {
  for (col in cols) {
    rng <- range(df[[col]], na.rm = TRUE)
    if (diff(rng) == 0) next
    df[[col]] <- (df[[col]] - rng[1]) / diff(rng)
  }
  df
}

readings <- data.frame(
  sensor = rep(c("a", "b"), each = 3),
  value = c(0.1, 0.4, 0.35, 1.2, 1.1, 0.95)
)

by_sensor <- split(readings$value, readings$sensor)
means <- sapply(by_sensor, mean)
above <- names(means)[means %in% means[means > threshold]]
ratio <- 7 %/% 2 + 7 %% 2
outer_prod <- 1:3 %o% 1:3
mat <- matrix(1:4, nrow = 2) %*% diag(2)

piped <- readings$value |> sort() |> head(3)

result <- tryCatch({
  summarise_readings(readings$value)
}, error = function(e) {
  message("failed: ", conditionMessage(e))
  NULL
}, finally = cat("done\n"))

i <- 0
repeat {
  i <- i + 1
  if (i >= 3 && !is.null(result) || FALSE) break
}
while (i > 0) i <- i - 1

setClass("Reading", representation(value = "numeric"))
r1 <- new("Reading", value = 1)
r1@value <- stats::median(c(1, 3, 2))
utils:::head.default

model <- lm(value ~ sensor, data = readings)
print(summary(model))
cat(sprintf("%-8s %5.2f\n", names(means), means), sep = "")
