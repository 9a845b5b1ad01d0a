#include "CorvelleApp/LaunchArguments.h"

namespace CorvelleApp {

LaunchArguments LaunchArguments::from(int argc, char** argv)
{
    LaunchArguments arguments;
    for (int index = 0; index < argc; ++index) {
        const std::string value = argv[index] != nullptr ? argv[index] : "";
        arguments.values.insert(value);
        if (index > 0 && value.rfind("voxlet:", 0) == 0) {
            arguments.urls.push_back(value);
        }
    }
    return arguments;
}

} // namespace CorvelleApp
