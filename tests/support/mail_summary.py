#!/usr/bin/python3
"""Prints what Python's email package reads in a message file, one "key: value" a line (line
breaks inside values written as \\n): the decoded headers, every part's content type, the text of
every text part, and each attachment's name and bytes (base64)."""
import base64
import sys
from email import policy
from email.parser import BytesParser


def flat(text):
    return text.replace("\r\n", "\\n").replace("\n", "\\n")


with open(sys.argv[1], "rb") as f:
    msg = BytesParser(policy=policy.default).parse(f)
for name in ("From", "Reply-To", "To", "Cc", "Bcc", "Subject", "AppName"):
    value = msg.get(name)
    print("%s: %s" % (name.lower(), flat(str(value)) if value is not None else "<none>"))
for part in msg.walk():
    print("part: %s" % part.get_content_type())
    if part.get_content_disposition() == "attachment":
        print("attachment: %s %s" % (part.get_filename(),
                                     base64.b64encode(part.get_payload(decode=True)).decode()))
    elif part.get_content_maintype() == "text":
        print("%s: %s" % (part.get_content_type(), flat(part.get_content())))
