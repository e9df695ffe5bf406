#!/usr/bin/env python3
"""A PostgreSQL server stopped while a production run writes records back.

The test starts a server of its own (never the suite's, which other tests
share), makes a catalogue there with scripts/new-catalogue, queues a
request that changes 40 records with qm_write_request and runs the program
in production. A trigger holds the fourth write-back inside its
transaction, and there the server is stopped (pg_ctl stop -m fast). The
program must end with status 1, the request back in its queue, and the
NotWorked report must say that three records were written. Runs under
scripts/with-postgres (which says that PostgreSQL is wanted); skipped
otherwise.

    stopped_server_test.py --top DIR --build DIR
"""

import argparse
import base64
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from first_request_test import suppress_driver_leaks  # noqa: E402

SKIPPED = 77


def server_bin():
    """The newest server installed, as scripts/with-postgres takes it."""
    found = glob.glob("/usr/lib/postgresql/*/bin")
    return max(found, key=lambda p: int(p.split("/")[4].split(".")[0])) if found else None


def secret():
    return base64.b64encode(os.urandom(18)).decode().translate({ord("+"): None, ord("/"): None, ord("="): None})


class Server:
    """A server in a private folder, reached through a Unix socket there."""

    def __init__(self, bindir):
        self.bindir = bindir
        self.work = tempfile.mkdtemp(prefix="qm-stopped-pg-", dir=os.environ.get("TMPDIR") or "/tmp")
        self.as_server = []
        if os.getuid() == 0:
            shutil.chown(self.work, "postgres")
            self.as_server = ["runuser", "-u", "postgres", "--"]
        self.data = os.path.join(self.work, "data")
        self.socket = os.path.join(self.work, "socket")
        self.port = "54331"
        self.admin_password = secret()
        self.started = False

    def server(self, *command, **kwargs):
        return subprocess.run(self.as_server + list(command), check=True, capture_output=True, text=True, **kwargs)

    def start(self):
        pwfile = os.path.join(self.work, "admin.pw")
        self.server("sh", "-c", "umask 077; cat > " + pwfile, input=self.admin_password + "\n")
        self.server(os.path.join(self.bindir, "initdb"), "-D", self.data, "-U", "qm_admin", "--pwfile=" + pwfile,
                    "--auth-local=scram-sha-256", "--auth-host=reject", "--encoding=SQL_ASCII", "--locale=C")
        self.server("rm", "-f", pwfile)
        self.server("mkdir", self.socket)
        self.server(os.path.join(self.bindir, "pg_ctl"), "-D", self.data, "-l", os.path.join(self.work, "server.log"),
                    "-w", "-o", "-c listen_addresses='' -c unix_socket_directories='%s' -p %s" % (self.socket,
                                                                                                self.port), "start")
        self.started = True

    def psql(self, user, password, database, sql):
        subprocess.run([os.path.join(self.bindir, "psql"), "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", self.socket,
                        "-p", self.port, "-U", user, "-d", database], input=sql, text=True, check=True,
                       capture_output=True, env=dict(os.environ, PGPASSWORD=password))

    def query(self, sql):
        done = subprocess.run([os.path.join(self.bindir, "psql"), "-X", "-A", "-t", "-h", self.socket, "-p",
                               self.port, "-U", "qm_admin", "-d", "postgres", "-c", sql], text=True,
                              capture_output=True, env=dict(os.environ, PGPASSWORD=self.admin_password))
        return done.stdout.strip()

    def stop(self):
        if self.started:
            self.server(os.path.join(self.bindir, "pg_ctl"), "-D", self.data, "-m", "fast", "-w", "stop")
            self.started = False

    def remove(self):
        try:
            self.stop()
        finally:
            shutil.rmtree(self.work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--top", required=True)
    parser.add_argument("--build", required=True)
    args = parser.parse_args()
    top, build = os.path.abspath(args.top), os.path.abspath(args.build)
    bindir = server_bin()
    if not os.environ.get("QM_PG_HOST") or not bindir:
        print("skipped: PostgreSQL is not asked for (scripts/with-postgres) or not installed")
        return SKIPPED
    failures = []
    server = Server(bindir)
    work = tempfile.mkdtemp(prefix="qm-stopped-run-")
    try:
        server.start()
        owner_password, reader_password = secret(), secret()
        server.psql("qm_admin", server.admin_password, "postgres",
                    "CREATE ROLE qm_owner LOGIN CREATEROLE PASSWORD '%s';\n"
                    "CREATE ROLE qm_reader LOGIN PASSWORD '%s';\n"
                    "ALTER ROLE qm_reader SET default_transaction_read_only = on;\n"
                    "CREATE DATABASE qm_catalogue OWNER qm_owner ENCODING 'SQL_ASCII' LC_COLLATE 'C' "
                    "LC_CTYPE 'C' TEMPLATE template0;\n" % (owner_password, reader_password))
        server.psql("qm_owner", owner_password, "qm_catalogue",
                    open(os.path.join(top, "db/schema/postgresql-database.sql")).read())
        suppress_driver_leaks(work)
        env = dict(os.environ, QM_OWNER_PASSWORD=owner_password, QM_READER_PASSWORD=reader_password,
                   QM_OPERATOR_PASSWORD=secret())
        sample = os.path.join(work, "sample.mrc")
        subprocess.run([sys.executable, os.path.join(top, "tools/make_marc_sample.py"), "--records", "300",
                        "--catalogue", sample], check=True, stderr=subprocess.DEVNULL)
        folder = os.path.join(work, "catalogue")
        made = subprocess.run([os.path.join(top, "scripts/new-catalogue"), folder, sample, "--build", build, "--pg",
                               server.socket, server.port, "qm_catalogue", "--pg-owner", "qm_owner", "--pg-reader",
                               "qm_reader", "--pg-schema", "qm_stopped"], env=env, capture_output=True, text=True)
        if made.returncode != 0:
            raise RuntimeError("new-catalogue ended with %d\n%s%s" % (made.returncode, made.stdout, made.stderr))
        with open(os.path.join(folder, "environment")) as f:
            env.update(pair.split("=", 1) for pair in f.read().split()[1:])
        queue = os.path.join(folder, "queues/NONE/approved")
        subprocess.run([os.path.join(build, "tools/write_request/qm_write_request"), "--old", "150 BB $aRailroads",
                        "--new", "150 BB $aRailways", os.path.join(queue, "railways.cor")], env=env, check=True,
                       capture_output=True)

        # The fourth write-back waits inside its transaction, where the
        # server is stopped under it.
        server.psql("qm_owner", owner_password, "qm_catalogue", """
            CREATE FUNCTION qm_stopped.wait_in_fourth() RETURNS trigger AS $$ BEGIN
              IF (SELECT COUNT(*) FROM qm_stopped.BIB_HISTORY WHERE ACTION_TYPE_ID = 2) >= 4 THEN
                PERFORM pg_sleep(120);
              END IF;
              RETURN NEW; END $$ LANGUAGE plpgsql;
            CREATE TRIGGER wait_in_fourth BEFORE INSERT ON qm_stopped.BIB_DATA FOR EACH ROW
              EXECUTE FUNCTION qm_stopped.wait_in_fourth();""")
        program = subprocess.Popen([os.path.join(build, "src/application/quillmend"), "--start", "--exit-when-idle"],
                                   env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        deadline = time.monotonic() + 120
        while server.started and program.poll() is None and time.monotonic() < deadline:
            if server.query("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event = 'PgSleep'") == "1":
                server.stop()
            time.sleep(0.05)
        shown = program.communicate(timeout=120)[0]
        status = program.returncode
        if status != 1:
            failures.append("the run ended with %d, not 1:\n%s" % (status, shown))
        queued = sorted(os.listdir(queue))
        if queued != ["railways.cor"]:
            failures.append("the queue holds %s, not the request written back" % queued)
        not_worked = "".join(open(p).read() for p in glob.glob(os.path.join(folder, "reports/*NotWorked.txt")))
        if "railways.cor\t-\tstopped after 3 records of this request were written; last " not in not_worked:
            failures.append("NotWorked does not say that 3 records were written:\n%s\n%s" % (not_worked, shown))
    finally:
        server.remove()
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    print("stopped server: %d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
