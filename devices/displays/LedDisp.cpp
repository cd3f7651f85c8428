// Stand-in of the LED price display program "leddisp.exe": started as "leddisp.exe leddisp.txt"
// in the LED folder, it shows the file's one line. Here it appends what it was given to
// "leddisp.log" beside itself: one line "<arguments>|<text of the file>", so a test can read
// what the display received.

#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::string args;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            args += ' ';
        args += argv[i];
    }
    std::string text;
    if (argc > 1) {
        std::ifstream in(argv[1], std::ios::binary);
        std::getline(in, text);
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
    }
    const fs::path self = fs::absolute(fs::path(argv[0]));
    std::ofstream log(self.parent_path() / "leddisp.log", std::ios::app | std::ios::binary);
    log << args << '|' << text << '\n';
    return 0;
}
