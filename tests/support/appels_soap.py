"""Runs a list of web-service calls with a real SOAP client, for the tests.

Reads one JSON object on standard input:
    {"client": "zeep" or "suds", "wsdl": url, "user": ..., "password": ...,
     "schema": path of a local copy of the SOAP encoding schema,
     "calls": [{"port": "PortMatieres", "op": "CreerMatiere",
                "args": [["ALibelle", "Maths"], ["ACode", "MA"]]}, ...]}
Arguments are given in parameter order as [name, value] pairs; a value is a
JSON value or one of {"date": "2008-01-01"}, {"datetime": "2008-01-01T12:00:00"},
{"float": "inf"} (also "-inf", "nan"). The port "PortAdmin" belongs to the
administration service, every other port to the data service.

Loads the WSDL once, then prints one JSON line (ASCII) per call: the result,
or {"fault": text} when the call ended in a SOAP fault. Any other error ends
the run with code 1 and the error on standard error.
"""
import datetime
import io
import json
import sys

ENCODING_NS = "http://schemas.xmlsoap.org/soap/encoding/"


def value(v):
    if isinstance(v, dict):
        if "date" in v:
            return datetime.date.fromisoformat(v["date"])
        if "datetime" in v:
            return datetime.datetime.fromisoformat(v["datetime"])
        if "float" in v:
            return float(v["float"])
    if isinstance(v, list):
        return [value(x) for x in v]
    return v


def plain(v):
    if isinstance(v, (list, tuple)):
        return [plain(x) for x in v]
    if isinstance(v, (datetime.date, datetime.datetime)):
        return v.isoformat()
    if hasattr(v, "__values__"):  # zeep objects
        return {k: plain(x) for k, x in v.__values__.items()}
    if v is not None and not isinstance(v, (str, int, float, bool)):
        # suds objects: arrays come as objects holding a list
        items = getattr(v, "item", None)
        if items is not None:
            return plain(items if isinstance(items, list) else [items])
        return str(v)
    return v


def show(v):
    print(json.dumps(v, ensure_ascii=True, sort_keys=True), flush=True)


def service_of(port):
    return "QzSvcWAdmin" if port == "PortAdmin" else "QzSvcWDonnees"


def run_zeep(job, schema):
    import requests
    import zeep
    from zeep.transports import Transport

    class LocalTransport(Transport):
        def load(self, address):
            if address.startswith(ENCODING_NS.rstrip("/")):
                return schema
            return super().load(address)

    session = requests.Session()
    session.auth = (job["user"], job["password"])
    client = zeep.Client(job["wsdl"], transport=LocalTransport(session=session))
    bound = {}
    for call in job["calls"]:
        port = call["port"]
        if port not in bound:
            bound[port] = client.bind(service_of(port), port)
        kwargs = {}
        for name, v in call.get("args", []):
            v = value(v)
            # zeep writes no SOAP-encoded array without items: an empty
            # array is left out, which the server reads as empty.
            kwargs[name] = zeep.xsd.SkipValue if v == [] else v
        try:
            show(plain(getattr(bound[port], call["op"])(**kwargs)))
        except zeep.exceptions.Fault as fault:
            show({"fault": fault.message})


def run_suds(job, schema):
    from suds import WebFault
    from suds.client import Client
    from suds.transport.https import HttpAuthenticated

    class LocalTransport(HttpAuthenticated):
        def open(self, request):
            if request.url.startswith(ENCODING_NS.rstrip("/")):
                return io.BytesIO(schema)
            return HttpAuthenticated.open(self, request)

    client = Client(job["wsdl"], transport=LocalTransport(username=job["user"], password=job["password"]),
                    cache=None)
    for call in job["calls"]:
        port = call["port"]
        client.set_options(service=service_of(port), port=port)
        args = [value(v) for _, v in call.get("args", [])]
        try:
            show(plain(getattr(client.service, call["op"])(*args)))
        except WebFault as fault:
            show({"fault": fault.fault.faultstring})


def main():
    job = json.load(sys.stdin)
    with open(job["schema"], "rb") as f:
        schema = f.read()
    {"zeep": run_zeep, "suds": run_suds}[job["client"]](job, schema)


try:
    main()
except Exception:  # reported to the test
    import traceback
    traceback.print_exc()
    sys.exit(1)
