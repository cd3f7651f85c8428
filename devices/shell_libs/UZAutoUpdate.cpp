// Stand-in of the updater UZAutoUpdate: it updates nothing and appends its arguments, joined by
// blanks, as one line to "UZAutoUpdate.log" beside itself.

#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    std::string self = argv[0];
    const auto slash = self.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    std::ofstream out(folder + "UZAutoUpdate.log", std::ios::app | std::ios::binary);
    out << line << '\n';
    return 0;
}
