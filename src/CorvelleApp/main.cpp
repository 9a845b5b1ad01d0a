#include <cstdio>
#include <set>
#include <string>

int main(int argc, char** argv)
{
    std::set<std::string> arguments(argv + 1, argv + argc);
    std::puts("Corvelle 0.1.0");
    return 0;
}
