#!/usr/bin/python3
"""An SMTP server on the loopback interface for the mail tests.

Listens on a free port of 127.0.0.1, prints "PORT n" once it listens, and
writes one JSON line per event to the record file: {"auth": login} for a
sign-on, {"from", "to", "data", "subject"} for a message taken (the subject
as a mail reader decodes it). Options:
  --user U --password P   offer AUTH (in clear) and accept only U/P
  --refuse ADDRESS        answer RCPT TO:<ADDRESS> with 550
Ends on SIGTERM, or by itself after --lifetime seconds.
"""
import argparse
import asyncio
import email
import email.policy
import json
import warnings
import signal
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

warnings.simplefilter("ignore", DeprecationWarning)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--record", required=True)
    ap.add_argument("--user")
    ap.add_argument("--password")
    ap.add_argument("--refuse", action="append", default=[])
    ap.add_argument("--lifetime", type=float, default=120)
    args = ap.parse_args()
    record = open(args.record, "a", encoding="utf-8")

    def note(entry):
        record.write(json.dumps(entry, ensure_ascii=False) + "\n")
        record.flush()

    class Handler:
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if address in args.refuse:
                return "550 5.1.1 No such user here"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
            note({"from": envelope.mail_from, "to": envelope.rcpt_tos,
                  "data": envelope.original_content.decode("utf-8", "replace"),
                  "subject": str(message["subject"])})
            return "250 Message accepted"

    def authenticator(server, session, envelope, mechanism, auth_data):
        if not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        login = auth_data.login.decode("utf-8", "replace")
        ok = login == args.user and auth_data.password.decode("utf-8", "replace") == args.password
        note({"auth": login, "accepted": ok})
        return AuthResult(success=ok, handled=False)

    def factory():
        if args.user:
            return SMTP(Handler(), authenticator=authenticator, auth_require_tls=False, hostname="loopback")
        return SMTP(Handler(), hostname="loopback")

    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", 0))
    port = server.sockets[0].getsockname()[1]
    print("PORT %d" % port, flush=True)
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    loop.call_later(args.lifetime, loop.stop)
    loop.run_forever()
    server.close()
    record.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
