#!/usr/bin/python3
"""A small SMTP server for the mail tests, and a message reader for checking what was written.

  smtp_server.py serve DIR [--user NAME --password SECRET] [--reject ADDRESS]
                          [--tls starttls|smtps --cert FILE --key FILE]
      Listens on 127.0.0.1 on a free port, prints "PORT <n>" when ready and keeps every
      message it takes as DIR/<n>.eml (the raw data) and DIR/<n>.json (envelope and the
      message as Python's own mail parser reads it). With --user, a login is required
      (over plain text: the tests run on the loopback only). RCPT TO of --reject is refused.
      With --tls the server offers STARTTLS, or speaks TLS from the start, with that
      certificate.
  smtp_server.py parse FILE
      Prints the JSON of one message file.

Run with Debian's /usr/bin/python3, which has python3-aiosmtpd.
"""

import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import sys


def describe(data: bytes) -> dict:
    msg = email.message_from_bytes(data, policy=email.policy.default)
    body = msg.get_body(preferencelist=("plain",))
    attachments = []
    for part in msg.iter_attachments():
        attachments.append({
            "filename": part.get_filename(),
            "content_type": part.get_content_type(),
            "data": base64.b64encode(part.get_payload(decode=True) or b"").decode("ascii"),
        })
    defects = [type(d).__name__ for d in msg.defects]
    for part in msg.walk():
        defects += [type(d).__name__ for d in part.defects if part is not msg]
    return {
        "headers": [[k, str(v)] for k, v in msg.items()],
        "subject": str(msg["subject"]) if msg["subject"] is not None else None,
        "from": str(msg["from"]) if msg["from"] is not None else None,
        "to": [a.addr_spec for a in msg["to"].addresses] if msg["to"] is not None else [],
        "body": body.get_content().replace("\r\n", "\n") if body is not None else None,
        "attachments": attachments,
        "defects": defects,
    }


class Keeper:
    def __init__(self, directory, reject):
        self.directory = directory
        self.reject = reject
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.reject and address == self.reject:
            return "550 5.1.1 Unknown user"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.directory, str(self.count))
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        record = describe(envelope.original_content)
        record["mail_from"] = envelope.mail_from
        record["rcpt_tos"] = envelope.rcpt_tos
        auth = getattr(session, "auth_data", None)
        login = getattr(auth, "login", None)
        record["login"] = login.decode() if isinstance(login, bytes) else login
        tmp = base + ".json.tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False)
        os.replace(tmp, base + ".json")
        return "250 Message accepted"


def serve(args):
    from aiosmtpd.smtp import SMTP, AuthResult

    keeper = Keeper(args.directory, args.reject)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (args.user is not None and auth_data.login.decode() == args.user
              and auth_data.password.decode() == args.password)
        return AuthResult(success=ok, handled=False, auth_data=auth_data)

    context = None
    if args.tls:
        import ssl
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)

    def factory():
        options = {"decode_data": False, "enable_SMTPUTF8": True}
        if args.tls == "starttls":
            options["tls_context"] = context
        if args.user is not None:
            options.update(authenticator=authenticator, auth_required=True, auth_require_tls=False)
        return SMTP(keeper, **options)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    implicit = context if args.tls == "smtps" else None
    server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", 0, ssl=implicit))
    print("PORT", server.sockets[0].getsockname()[1], flush=True)
    try:
        loop.run_forever()
    finally:
        server.close()


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    s = sub.add_parser("serve")
    s.add_argument("directory")
    s.add_argument("--user")
    s.add_argument("--password")
    s.add_argument("--reject")
    s.add_argument("--tls", choices=["starttls", "smtps"])
    s.add_argument("--cert")
    s.add_argument("--key")
    p = sub.add_parser("parse")
    p.add_argument("file")
    args = parser.parse_args()
    if args.command == "serve":
        serve(args)
    else:
        with open(args.file, "rb") as f:
            json.dump(describe(f.read()), sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
