"""Loads a WSDL document from a file with a real SOAP client, for the tests.

    charger_wsdl.py zeep|suds <wsdl file> <SOAP encoding schema file>

Prints one line per port the client found: its name, a blank, and the
names of its operations, sorted, separated by commas. Any error ends the run
with code 1 and the error on standard error.
"""
import io
import pathlib
import sys

ENCODING_NS = "http://schemas.xmlsoap.org/soap/encoding/"


def ports_zeep(wsdl, schema):
    import zeep
    from zeep.transports import Transport

    class LocalTransport(Transport):
        def load(self, address):
            if address.startswith(ENCODING_NS.rstrip("/")):
                return schema
            return super().load(address)

    client = zeep.Client(wsdl, transport=LocalTransport())
    ports = {}
    for service in client.wsdl.services.values():
        for name, port in service.ports.items():
            ports[name] = list(port.binding._operations.keys())
    return ports


def ports_suds(wsdl, schema):
    from suds.client import Client
    from suds.transport.https import HttpAuthenticated

    class LocalTransport(HttpAuthenticated):
        def open(self, request):
            if request.url.startswith(ENCODING_NS.rstrip("/")):
                return io.BytesIO(schema)
            return HttpAuthenticated.open(self, request)

    client = Client(pathlib.Path(wsdl).absolute().as_uri(), transport=LocalTransport(), cache=None)
    ports = {}
    for sd in client.sd:
        for port, methods in sd.ports:
            ports[port.name] = [m[0] for m in methods]
    return ports


def main():
    client, wsdl, schema_path = sys.argv[1:4]
    with open(schema_path, "rb") as f:
        schema = f.read()
    ports = {"zeep": ports_zeep, "suds": ports_suds}[client](wsdl, schema)
    for name in sorted(ports):
        print(name + " " + ",".join(sorted(ports[name])))


try:
    main()
except Exception:  # reported to the test
    import traceback
    traceback.print_exc()
    sys.exit(1)
