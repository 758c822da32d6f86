-- SPDX-License-Identifier: MIT
-- Top pages per day from the access logs.  TODO: drop bots by user agent.
%declare OUTPUT_DIR '/data/reports/top-pages'
%default DAYS 7
%declare TODAY `date +%Y-%m-%d`

REGISTER 'lib/piggybank.jar';
DEFINE Hash org.example.pig.Md5Hash();
SET default_parallel 8;
SET job.name 'top pages $TODAY';

/* Block comment: each log line is tab separated.
   FIXME: old logs use spaces. */
logs = LOAD '/data/logs/access-*.log' USING PigStorage('\t')
       AS (ts:chararray, ip:chararray, url:chararray, status:int,
           bytes:long, agent:chararray, latency:double);

ok = FILTER logs BY status >= 200 AND status < 300
     AND NOT (url MATCHES '.*\\.(css|js|png)$')
     AND agent IS NOT NULL;

pages = FOREACH ok GENERATE
            SUBSTRING(ts, 0, 10) AS day,
            LOWER(url) AS url,
            bytes,
            (latency > 1.5e0 ? 'slow' : 'fast') AS speed,
            Hash(ip) AS visitor;

by_day = GROUP pages BY (day, url) PARALLEL 4;

counts = FOREACH by_day {
    visitors = DISTINCT pages.visitor;
    GENERATE FLATTEN(group) AS (day, url),
             COUNT(pages) AS hits,
             COUNT(visitors) AS unique_visitors,
             SUM(pages.bytes) AS bytes,
             MAX(pages.bytes) AS biggest;
};

ranked = ORDER counts BY hits DESC, url ASC;
top = LIMIT ranked 100;

big = FILTER counts BY bytes > 0x100000L;
small = FILTER counts BY bytes <= 1024;
joined = JOIN top BY url LEFT OUTER, big BY url;
both = UNION top, small;
SPLIT counts INTO busy IF hits > 1000, quiet OTHERWISE;

cleaned = FOREACH joined GENERATE top::day, top::url, $2 AS hits,
          (big::bytes IS NULL ? 0 : big::bytes) AS big_bytes,
          true AS checked, 0.25F AS weight;

sample_rows = SAMPLE logs 0.01;
typed = FOREACH logs GENERATE (map[])agent AS info, TOTUPLE(ip, url) AS pair:tuple(a:chararray, b:chararray);
DESCRIBE cleaned;
STORE cleaned INTO '$OUTPUT_DIR/$TODAY' USING PigStorage(',');
DUMP top;

-- Streaming through an external script.
scored = STREAM top THROUGH `python3 score.py` AS (url:chararray, score:double);
crossed = CROSS scored, sample_rows;
EXPLAIN crossed;
