vcl 4.1;
# Varnish configuration in front of the report service.
// TODO: move the ACL into its own included file.

import std;
import directors;
include "backends-extra.vcl";

backend reports_a {
    .host = "10.0.4.11";
    .port = "8080";
    .connect_timeout = 2s;
    .first_byte_timeout = 30s;
    .probe = {
        .url = "/health";
        .interval = 5s;
        .timeout = 500ms;
        .window = 5;
        .threshold = 3;
    }
}

backend reports_b {
    .host = "10.0.4.12";
    .port = "8080";
}

acl purgers {
    "localhost";
    "10.0.4.0"/24;
    ! "10.0.4.66";
}

sub vcl_init {
    new pool = directors.round_robin();
    pool.add_backend(reports_a);
    pool.add_backend(reports_b);
}

/* Requests: normalise, route and decide what can be cached. */
sub vcl_recv {
    set req.backend_hint = pool.backend();
    if (req.method == "PURGE") {
        if (!client.ip ~ purgers) {
            return (synth(405, "Not allowed"));
        }
        return (purge);
    }
    if (req.url ~ "^/api/" && req.http.Authorization) {
        return (pass);
    } elsif (req.http.Upgrade ~ "(?i)websocket") {
        return (pipe);
    }
    set req.url = regsub(req.url, "\?utm_[a-z]+=[^&]*$", "");
    unset req.http.Cookie;
    if (req.http.X-Refresh) {
        set req.hash_always_miss = true;
    }
    call normalise_accept;
    return (hash);
}

sub normalise_accept {
    if (req.http.Accept ~ "text/html") {
        set req.http.Accept = "text/html";
    } else {
        unset req.http.Accept;
    }
}

sub vcl_backend_response {
    if (beresp.status >= 500 && bereq.retries < 2) {
        return (retry);
    }
    set beresp.ttl = 10m;
    set beresp.grace = 1h;
    if (bereq.url ~ "\.(css|js|png|svg)$") {
        set beresp.ttl = 7d;
    }
    set beresp.http.X-Cache-Size = std.integer(beresp.http.Content-Length, 0);
    return (deliver);
}

sub vcl_deliver {
    set resp.http.X-Served-By = server.hostname;
    if (obj.hits > 0) {
        set resp.http.X-Cache = "HIT";
    } else {
        set resp.http.X-Cache = "MISS";
    }
    unset resp.http.Via;
}

sub vcl_synth {
    set resp.http.Content-Type = "text/html; charset=utf-8";
    synthetic({"<!DOCTYPE html>
<html><body><h1>"} + resp.status + " " + resp.reason + {"</h1></body></html>
"});
    return (deliver);
}
