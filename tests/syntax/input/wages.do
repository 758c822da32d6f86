* wages.do: log wages on schooling and experience, by region
* TODO: add the 2021 wave once it is cleaned
version 17
clear all
set more off
capture log close
log using "wages.log", replace text

global datadir "data/clean"
local waves 2015 2017 2019
use "$datadir/panel.dta", clear

/* Keep prime-age workers with a positive wage
   and a known region. */
keep if inrange(age, 25, 54) & wage > 0 & !missing(region)
gen lwage = ln(wage)
gen exper2 = exper^2 / 100
label variable lwage "log hourly wage"

foreach w of local waves {
    quietly summarize lwage if year == `w'
    display "wave `w': mean " %5.3f r(mean) " over " r(N) " workers"
}

forvalues r = 1/4 {
    regress lwage educ exper exper2 if region == `r', vce(robust)
    estimates store region`r'
}

bysort region: egen n_region = count(id)
replace exper = 0 if exper < 0   // guard against coding errors
display `"a "quoted" compound string"'
display _N, _pi, 1.5e3

program define tidy_names
    syntax varlist
    foreach v of varlist `varlist' {
        rename `v' `=strlower("`v'")'
    }
end

while 0 {
    continue
}
esttab region1 region2 region3 region4 using "results.csv", replace
log close
