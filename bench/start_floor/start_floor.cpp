// A program linked with exactly the libraries the web service is linked
// with, which returns from main at once: what starting any process with
// those libraries costs on this machine (the loader mapping and relocating
// them, and their own initialisation), before a line of the service runs.
// service_bench times it beside each start of the service.
//
// Nothing of the service's own code is called: its static libraries give
// no object to this program, only their shared dependencies (the Qt core
// and network modules, libcrypto, pugixml, zlib) reach its needed list.

int main()
{
    return 0;
}
