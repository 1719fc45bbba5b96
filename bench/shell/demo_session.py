"""Signs the demo user in on a reference service and prints the session
record the UI stores (its local-storage form; the shell keeps the same text
in its keyring), for benchmarks that start an application signed in.

    demo_session.py <service-origin>"""

import json
import sys
import urllib.request


def main():
    origin = sys.argv[1]
    request = urllib.request.Request(
        f"{origin}/api/auth/login", method="POST",
        data=json.dumps({"account": "demo@norvale.local", "password": "norvale-demo"}).encode(),
        headers={"content-type": "application/json"})
    with urllib.request.urlopen(request, timeout=30) as response:
        login = json.load(response)["data"]
    user = login["user"]
    print(json.dumps({"token": login["access_token"], "user": {
        "id": str(user.get("id") or user.get("_id")), "email": user["email"], "username": user["username"],
        "timeZone": user.get("timeZone", "Asia/Shanghai"), "locale": "en"}}))


if __name__ == "__main__":
    main()
