-- SPDX-License-Identifier: MIT
-- Accounts ledger for PostgreSQL 16.
/* Block comments nest here:
   /* inner note */ still inside the outer one.
   NOTE: balances are kept in cents. */

\set ON_ERROR_STOP on
\connect ledger

BEGIN;

CREATE EXTENSION IF NOT EXISTS pgcrypto;

CREATE TYPE account_kind AS ENUM ('asset', 'liability', 'equity');

CREATE TABLE account (
    id          bigserial PRIMARY KEY,
    uid         uuid NOT NULL DEFAULT gen_random_uuid(),
    "Display Name" text NOT NULL,
    kind        account_kind NOT NULL,
    tags        text[] DEFAULT '{}',
    meta        jsonb DEFAULT '{}'::jsonb,
    opened      timestamptz NOT NULL DEFAULT now(),
    balance     int8 NOT NULL DEFAULT 0 CHECK (balance >= -1_000_000),
    address     inet
);

CREATE TABLE entry (
    id          bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    account_id  bigint NOT NULL REFERENCES account (id) ON DELETE RESTRICT,
    amount      int8 NOT NULL,
    memo        text,
    booked_at   timestamptz NOT NULL DEFAULT clock_timestamp()
) PARTITION BY RANGE (booked_at);

CREATE INDEX CONCURRENTLY entry_account_ix ON entry USING btree (account_id, booked_at DESC);

INSERT INTO account ("Display Name", kind, tags, meta)
VALUES ('Cash', 'asset', ARRAY['main', 'eur'], '{"iban": null}'),
       (E'Owner\'s equity\n(line two)', 'equity', '{}', jsonb_build_object('since', 2019)),
       (U&'Caf\00E9 float', 'asset', NULL, NULL),
       ($$It's dollar-quoted, no escaping needed$$, 'liability', NULL, NULL)
RETURNING id, uid;

SELECT 42, 0x2A, 0o52, 0b10_1010, 1_000.5, 6.02e23, .5, B'1010', X'2A', E'\x41\101\u00e9\\';

SELECT $note$Tagged quote with $$ inside$note$ AS note,
       '2024-03-01'::date + 7 AS due,
       a.meta->>'iban' AS iban,
       a.meta #> '{since}' AS since,
       a.tags @> ARRAY['main'] AS is_main,
       a."Display Name" ILIKE 'c%' AS starts_with_c,
       a.balance::numeric(12, 2) / 100 AS euros
FROM account AS a
WHERE a.kind = 'asset' AND a.address << '10.0.0.0/8'::cidr
ORDER BY a.opened DESC NULLS LAST
LIMIT 10;

-- Running balance with a window and a lateral join.
SELECT e.account_id,
       e.booked_at,
       sum(e.amount) OVER (PARTITION BY e.account_id ORDER BY e.booked_at) AS running,
       latest.memo
FROM entry AS e
CROSS JOIN LATERAL (
    SELECT memo FROM entry WHERE account_id = e.account_id ORDER BY booked_at DESC LIMIT 1
) AS latest
WHERE e.booked_at >= date_trunc('month', now()) - INTERVAL '1 month';

CREATE OR REPLACE FUNCTION post_entry(p_account bigint, p_amount int8, p_memo text DEFAULT NULL)
RETURNS bigint
LANGUAGE plpgsql
AS $body$
DECLARE
    v_id      entry.id%TYPE;
    v_account account%ROWTYPE;
BEGIN
    SELECT * INTO STRICT v_account FROM account WHERE id = p_account FOR UPDATE;
    IF v_account.balance + p_amount < 0 THEN
        RAISE EXCEPTION 'account % would go negative', p_account
            USING ERRCODE = 'check_violation';
    ELSIF p_amount = 0 THEN
        RETURN NULL;
    END IF;

    INSERT INTO entry (account_id, amount, memo)
    VALUES (p_account, p_amount, coalesce(p_memo, format('posted %s', now()::date)))
    RETURNING id INTO v_id;

    UPDATE account SET balance = balance + p_amount WHERE id = p_account;

    <<retry>>
    FOR i IN 1..3 LOOP
        EXIT retry WHEN i > 2;
        PERFORM pg_sleep(0.01 * i);
    END LOOP;

    CASE
        WHEN p_amount > 100000 THEN RAISE NOTICE 'large entry %', v_id;
        ELSE NULL;
    END CASE;
    RETURN v_id;
EXCEPTION
    WHEN unique_violation THEN
        RAISE WARNING 'duplicate: %', SQLERRM;
        RETURN NULL;
END;
$body$;

CREATE FUNCTION touch() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.opened := now();
    RETURN NEW;
END;
$$;

CREATE TRIGGER account_touch BEFORE UPDATE ON account
    FOR EACH ROW EXECUTE FUNCTION touch();

DO $$
BEGIN
    PERFORM post_entry($1, 500);
END
$$;

PREPARE by_kind (account_kind) AS SELECT * FROM account WHERE kind = $1;
SELECT * FROM account WHERE id = :account_id OR "Display Name" = :'name';

CREATE MATERIALIZED VIEW monthly AS
    SELECT account_id, date_trunc('month', booked_at) AS month, sum(amount) AS total
    FROM entry GROUP BY 1, 2
WITH NO DATA;
REFRESH MATERIALIZED VIEW CONCURRENTLY monthly;

COPY account (id, "Display Name") TO STDOUT WITH (FORMAT csv, HEADER true);
VACUUM (VERBOSE, ANALYZE) entry;
LISTEN ledger_events;
NOTIFY ledger_events, 'posted';

COMMIT;
