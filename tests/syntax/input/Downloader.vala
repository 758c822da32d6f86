// SPDX-License-Identifier: MIT
using GLib;
using Soup;

/**
 * Fetches files in the background.
 * @param url the address to fetch
 */
namespace Example {
    public errordomain FetchError {
        NOT_FOUND,
        DENIED
    }

    [CCode (cname = "example_downloader", instance_pos = 1.9)]
    public class Downloader : Object {
        public string base_url { get; construct; }
        public signal void finished (string path, uint64 size);
        private int retries = 3;
        private const double FACTOR = 1.5e2;
        private uint8 mask = 0xFF;
        private float ratio = 0.25f;

        public Downloader (string base_url) {
            Object (base_url: base_url);
        }

        /* TODO: honour proxies */
        public async bool fetch (string name) throws FetchError {
            var uri = @"$base_url/$name?try=$(retries + 1)";
            if (name.length == 0) {
                throw new FetchError.NOT_FOUND ("empty name");
            }
            for (int i = 0; i < retries; i++) {
                if (i % 2 == 0)
                    continue;
                message ("attempt %d for %s\n", i, uri);
            }
            foreach (unowned string part in name.split ("/")) {
                debug ("part: '%s'", part);
            }
            switch (retries) {
            case 0:
                return false;
            default:
                break;
            }
            yield;
            finished (uri, 42);
            return true;
        }

        public static int main (string[] args) {
            var d = new Downloader ("https://example.org");
            string text = """Raw text
with "quotes" and no \escapes""";
            char c = 'x';
            unichar u = '\u00e9';
            bool ok = true && !false;
            Object? nothing = null;
#if DEBUG
            print ("%s %c %s\n", text, c, u.to_string ());
#else
            print ("%s\n", ok.to_string ());
#endif
            try {
                d.fetch.begin ("index.html");
            } catch (Error e) {
                warning ("failed: %s", e.message);
            } finally {
                nothing = d;
            }
            return 0;
        }
    }
}
