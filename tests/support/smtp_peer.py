#!/usr/bin/python3
"""A small SMTP server on 127.0.0.1 for the mail tests.

It listens on a free port and writes that port to DIR/port once it is listening. Every message it
accepts becomes DIR/msg-NNN.eml (the bytes as received) and DIR/msg-NNN.env (one "key=value" a
line: peer, from, rcpt (one line each), tls, auth; addresses as the bytes that came), the .env
written last. Everything clients send is appended to DIR/wire.log as it comes. Every AUTH attempt
adds a line "mechanism login ok|failed" to DIR/auth.log (never the password), and every connection
a line "address:port" to DIR/connections.log as it is made. It stops on SIGTERM, or by
itself after --lifetime seconds.
"""
import argparse
import asyncio
import logging
import os
import signal
import ssl

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def write_atomic(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


class Handler:
    def __init__(self, folder, reject, reject_message=0, drop_message=0, defer=(), reject_data=(), slow=0.0,
                 data_delay=0.0, kept_delay=0.0, noise_mail=0.0, refusal_lines=()):
        self.folder = folder
        # the lines of the answer to a refused RCPT or message (none: one line of its own)
        self.refusal_lines = list(refusal_lines)
        # seconds between the lines without a code sent in place of the answer to MAIL FROM
        self.noise_mail = noise_mail
        # seconds the answer to a message waits once the message is kept (its answer is late)
        self.kept_delay = kept_delay
        # seconds the answer to the end of a message's data waits (the server checks it at length)
        self.data_delay = data_delay
        self.reject = {a.lower() for a in reject}
        # a message to one of these is answered 552 after its data: the mailbox is full
        self.reject_data = {a.lower() for a in reject_data}
        # seconds between the lines of a steady but slow answer to each RCPT (0: answered at once)
        self.slow = slow
        # address -> how many more RCPTs of it are answered 451 (-1: every one)
        self.defer = {}
        for entry in defer:
            address, _, times = entry.partition("=")
            self.defer[address.lower()] = int(times) if times else -1
        self.reject_message = reject_message
        self.drop_message = drop_message
        self.tries = 0
        self.count = 0

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if self.noise_mail > 0:
            await send_noise(server, self.noise_mail)
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.slow > 0:
            # A server that answers, but slowly: a line of its answer every so often, without end.
            while True:
                await server.push("250-Still checking %s" % address)
                await asyncio.sleep(self.slow)
        if address.lower() in self.reject:
            return await self.refuse(server, 550, "5.1.1 No such mailbox here")
        left = self.defer.get(address.lower(), 0)
        if left != 0:
            self.defer[address.lower()] = left - 1 if left > 0 else -1
            return "451 4.2.1 Mailbox busy, try again later"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def refuse(self, server, code, text):
        """A refusal with `code`: of the refusal lines given, "-" after the code of each but the last;
        without them, `text` alone."""
        lines = self.refusal_lines or [text]
        for line in lines[:-1]:
            await server.push("%d-%s" % (code, line))
        return "%d %s" % (code, lines[-1])

    async def handle_DATA(self, server, session, envelope):
        if self.data_delay > 0:
            await asyncio.sleep(self.data_delay)
        self.tries += 1
        if self.tries == self.reject_message:
            return "554 5.7.1 Message rejected as spam"
        if self.tries == self.drop_message:
            server.transport.close()
            return "421 closing"
        if any(r.lower() in self.reject_data for r in envelope.rcpt_tos):
            return await self.refuse(server, 552, "5.2.2 Mailbox full")
        self.count += 1
        stem = os.path.join(self.folder, "msg-%03d" % self.count)
        write_atomic(stem + ".eml", envelope.original_content or envelope.content)
        lines = ["peer=%s:%s" % session.peer[:2], "from=%s" % envelope.mail_from]
        lines += ["rcpt=%s" % r for r in envelope.rcpt_tos]
        lines.append("tls=%d" % (1 if session.ssl else 0))
        login = session.auth_data.login.decode() if isinstance(session.auth_data, LoginPassword) else ""
        lines.append("auth=%s" % login)
        # An address beyond ASCII is written as the bytes that came (taken in as UTF-8 with
        # surrogate escapes where it offers SMTPUTF8).
        write_atomic(stem + ".env", ("\n".join(lines) + "\n").encode("utf-8", "surrogateescape"))
        if self.kept_delay > 0:
            await asyncio.sleep(self.kept_delay)
        return "250 Message accepted"


async def send_noise(server, seconds, most=600):
    """Lines without a reply code, one every so many seconds, until the client has gone (at most
    `most` of them)."""
    for i in range(most):
        if server.transport is None or server.transport.is_closing():
            return
        await SMTP.push(server, "ok" if i % 2 else "")
        await asyncio.sleep(seconds)


class LateSMTP(SMTP):
    """Answers every command, and greets, so many seconds late: the last line of each answer waits.
    With a line delay every line of every answer waits so long after the one before (the first
    after the command), for the first so many lines of each connection or for all of them."""

    reply_delay = 0.0
    line_delay = 0.0
    delayed_lines = 0
    stall_tls = False
    noise_greeting = 0.0
    folder = None
    lines_sent = 0

    def connection_made(self, transport):
        # Each connection is noted at once: a test sees that a client's exchange is under way.
        with open(os.path.join(self.folder, "connections.log"), "a") as f:
            f.write("%s:%s\n" % transport.get_extra_info("peername")[:2])
        super().connection_made(transport)

    def data_received(self, data):
        with open(os.path.join(self.folder, "wire.log"), "ab") as f:
            f.write(data)
        super().data_received(data)

    async def push(self, status):
        if self.noise_greeting > 0 and self.lines_sent == 0 and status.startswith("220 "):
            # The greeting held back behind lines without a code.
            await send_noise(self, self.noise_greeting)
        if self.reply_delay > 0 and status[3:4] != "-":
            await asyncio.sleep(self.reply_delay)
        self.lines_sent += 1
        if self.line_delay > 0 and (self.delayed_lines <= 0 or self.lines_sent <= self.delayed_lines):
            await asyncio.sleep(self.line_delay)
        await super().push(status)

    async def smtp_STARTTLS(self, arg):
        if not self.stall_tls:
            return await super().smtp_STARTTLS(arg)
        # Says it is ready, then never takes part in the handshake.
        await self.push("220 Ready to start TLS")
        await asyncio.sleep(3600)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dir", required=True)
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--login")
    ap.add_argument("--password", default="")
    ap.add_argument("--exclude-mechanism", action="append", default=[])
    ap.add_argument("--reject-rcpt", action="append", default=[])
    ap.add_argument("--refusal-line", action="append", default=[],
                    help="TEXT: a line of the answer to a refused RCPT or message (several: an answer of several lines)")
    ap.add_argument("--smtputf8", action="store_true", help="SMTPUTF8 offered")
    ap.add_argument("--defer-rcpt", action="append", default=[],
                    help="ADDRESS=N: its first N RCPTs answered 451 (without =N: every one)")
    ap.add_argument("--reject-message", type=int, default=0)
    ap.add_argument("--drop-message", type=int, default=0)
    ap.add_argument("--reject-data", action="append", default=[],
                    help="ADDRESS: a message to it answered 552 after its data")
    ap.add_argument("--slow", type=float, default=0.0,
                    help="SECONDS: every RCPT answered by a line every SECONDS, without end")
    ap.add_argument("--reply-delay", type=float, default=0.0,
                    help="SECONDS: every answer (the greeting too) completed so many seconds late")
    ap.add_argument("--data-delay", type=float, default=0.0,
                    help="SECONDS: the answer to the end of a message's data given so many seconds late")
    ap.add_argument("--kept-delay", type=float, default=0.0,
                    help="SECONDS: a message kept at once, its answer given so many seconds late")
    ap.add_argument("--line-delay", type=float, default=0.0,
                    help="SECONDS: every line of every answer, the greeting too, so many seconds after the one before")
    ap.add_argument("--delayed-lines", type=int, default=0,
                    help="N: only the first N lines of each connection so delayed (0: every line)")
    ap.add_argument("--stall-tls", action="store_true",
                    help="STARTTLS answered, and the handshake never done")
    ap.add_argument("--noise", type=float, default=0.0,
                    help="SECONDS: a line without a reply code every SECONDS in place of the answer at --noise-at")
    ap.add_argument("--noise-at", choices=["greeting", "mail"], default="greeting")
    ap.add_argument("--lifetime", type=float, default=600)
    args = ap.parse_args()
    # Refused handshakes and deprecation notes are expected here; the tests read the files.
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == args.login
              and auth_data.password.decode() == args.password)
        login = auth_data.login.decode() if isinstance(auth_data, LoginPassword) else "?"
        with open(os.path.join(args.dir, "auth.log"), "a") as f:
            f.write("%s %s %s\n" % (mechanism, login, "ok" if ok else "failed"))
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    async def serve():
        loop = asyncio.get_running_loop()
        context = None
        if args.cert:
            context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            context.load_cert_chain(args.cert, args.key)
        handler = Handler(args.dir, args.reject_rcpt, args.reject_message, args.drop_message, args.defer_rcpt,
                          args.reject_data, args.slow, args.data_delay, args.kept_delay,
                          args.noise if args.noise_at == "mail" else 0.0, args.refusal_line)
        kwargs = dict(hostname="peer.test", tls_context=context,
                      auth_exclude_mechanism=args.exclude_mechanism, enable_SMTPUTF8=args.smtputf8)
        if args.login:
            kwargs.update(authenticator=authenticate, auth_require_tls=context is not None)
        LateSMTP.reply_delay = args.reply_delay
        LateSMTP.line_delay = args.line_delay
        LateSMTP.delayed_lines = args.delayed_lines
        LateSMTP.stall_tls = args.stall_tls
        LateSMTP.noise_greeting = args.noise if args.noise_at == "greeting" else 0.0
        LateSMTP.folder = args.dir
        server = await loop.create_server(lambda: LateSMTP(handler, loop=loop, **kwargs), "127.0.0.1", 0)
        port = server.sockets[0].getsockname()[1]
        write_atomic(os.path.join(args.dir, "port"), str(port).encode())
        stop = asyncio.Event()
        loop.add_signal_handler(signal.SIGTERM, stop.set)
        loop.add_signal_handler(signal.SIGINT, stop.set)
        try:
            await asyncio.wait_for(stop.wait(), args.lifetime)
        except asyncio.TimeoutError:
            pass
        server.close()

    asyncio.run(serve())


if __name__ == "__main__":
    main()
