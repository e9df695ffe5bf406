-- Once per PostgreSQL catalogue database, run by its owner: the Oracle
-- forms that the reader's SQL uses, in the public schema so that every
-- catalogue schema and every role finds them. CHR is built in and returns
-- text; in an SQL_ASCII database it accepts every octet value, and text
-- holds any octets but 0.
SET client_min_messages = warning;

CREATE OR REPLACE FUNCTION public.rawtohex(bytea) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS 'SELECT upper(encode($1, ''hex''))';

-- The octets of a text (a heading column) as hexadecimal.
CREATE OR REPLACE FUNCTION public.rawtohex(text) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS 'SELECT upper(encode(convert_to($1, pg_catalog.getdatabaseencoding()), ''hex''))';

-- The octets the hexadecimal digits stand for, as text, so that a literal
-- written as 'a' || HEXTORAW('C3A9') || 'b' is the text it spells; an odd
-- count reads as if led by "0". (An earlier version returned bytea.)
DROP FUNCTION IF EXISTS public.hextoraw(text);
CREATE FUNCTION public.hextoraw(text) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS 'SELECT convert_from(decode(CASE WHEN length($1) % 2 = 1 THEN ''0'' || $1 ELSE $1 END, ''hex''),
                          pg_catalog.getdatabaseencoding())';

-- The same octets as bytea: how the loader writes record segments.
CREATE OR REPLACE FUNCTION public.hextoblob(text) RETURNS bytea
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS 'SELECT decode(CASE WHEN length($1) % 2 = 1 THEN ''0'' || $1 ELSE $1 END, ''hex'')';

-- The catalogue's tables and columns as the structure dump reads them,
-- Oracle's way: owner and names in capitals, and each type as one of the
-- five the dump knows (VARCHAR2 with its length, NUMBER, CHAR, DATE for
-- dates and timestamps, LONG RAW for bytea); any other type by its name.
CREATE OR REPLACE VIEW public.all_tab_columns AS
SELECT upper(c.table_schema::text) AS owner,
  upper(c.table_name::text) AS table_name,
  upper(c.column_name::text) AS column_name,
  CASE
    WHEN c.data_type = 'character varying' THEN 'VARCHAR2'
    WHEN c.data_type = 'character' THEN 'CHAR'
    WHEN c.data_type IN ('smallint', 'integer', 'bigint', 'numeric') THEN 'NUMBER'
    WHEN c.data_type = 'date' OR c.data_type LIKE 'timestamp%' THEN 'DATE'
    WHEN c.data_type = 'bytea' THEN 'LONG RAW'
    ELSE upper(c.data_type::text)
  END AS data_type,
  CAST(NULL AS text) AS data_type_mod,
  CAST(NULL AS text) AS data_type_owner,
  CASE
    WHEN c.data_type IN ('character varying', 'character') THEN c.character_maximum_length::integer
    WHEN c.data_type IN ('smallint', 'integer', 'bigint', 'numeric') THEN 22
    WHEN c.data_type = 'date' OR c.data_type LIKE 'timestamp%' THEN 7
    ELSE NULL
  END AS data_length,
  CASE WHEN c.data_type = 'numeric' THEN c.numeric_precision::integer ELSE NULL END AS data_precision,
  CASE
    WHEN c.data_type IN ('smallint', 'integer', 'bigint') THEN 0
    WHEN c.data_type = 'numeric' THEN c.numeric_scale::integer
    ELSE NULL
  END AS data_scale
FROM information_schema.columns c
WHERE c.table_schema NOT IN ('pg_catalog', 'information_schema');

GRANT SELECT ON public.all_tab_columns TO PUBLIC;
