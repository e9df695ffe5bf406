-- Once per PostgreSQL catalogue database, run by its owner: the Oracle
-- forms that the reader's SQL uses, in the public schema so that every
-- catalogue schema and every role finds them. CHR is built in and returns
-- text; in an SQL_ASCII database it accepts every octet value.
CREATE OR REPLACE FUNCTION public.rawtohex(bytea) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS 'SELECT upper(encode($1, ''hex''))';

CREATE OR REPLACE FUNCTION public.hextoraw(text) RETURNS bytea
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS 'SELECT decode(CASE WHEN length($1) % 2 = 1 THEN ''0'' || $1 ELSE $1 END, ''hex'')';
