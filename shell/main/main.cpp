// Entry point of the web-service program.
#include <cstdio>

int main(int argc, char** argv)
{
    std::puts("quarzel-svcw: start-up is not assembled yet");
    return 0;
}
