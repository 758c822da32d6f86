# SPDX-License-Identifier: MIT
# Mail filter for the team inbox.  TODO: move the list addresses to variables.
require ["fileinto", "reject", "vacation", "imap4flags", "variables",
         "envelope", "body", "date", "relational", "comparator-i;ascii-numeric"];

/* Block comment: rules run from top to bottom.
   FIXME: the vacation reply also answers mailing lists. */

set "team" "ops";
set :lower "domain" "example.org";

# Spam first.
if header :contains "X-Spam-Flag" "YES" {
    fileinto "Junk";
    stop;
}

if anyof (size :over 10M, header :matches "Subject" "*[BULK]*") {
    discard;
    stop;
}

if allof (address :domain :is "from" "${domain}",
          not exists "List-Id") {
    addflag "\\Seen";
    fileinto "Colleagues";
} elsif envelope :localpart :is "to" "${team}-alerts" {
    setflag "\\Flagged";
    fileinto :create "Alerts/${team}";
} elsif header :regex "List-Id" "<([a-z-]+)\\.lists\\.example\\.org>" {
    fileinto "Lists";
} else {
    keep;
}

if body :text :contains ["invoice", "payment due"] {
    fileinto "Finance";
}

if size :under 2K {
    addflag "small";
}

if currentdate :value "ge" "date" "2025-12-20" {
    vacation :days 7
             :subject "Out of office"
             :addresses ["ops@example.org", "team@example.org"]
    text:
Hello,

I am away until January.  For urgent matters write to
"oncall@example.org".
.. this line starts with one dot
.
;
}

if header :value "gt" :comparator "i;ascii-numeric" "X-Priority" "3" {
    redirect "triage@example.org";
}

if address :all :is "from" "spammer@example.com" {
    reject text:
Your message was not accepted.
.
;
}
