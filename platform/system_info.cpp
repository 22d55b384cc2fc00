#include "platform/system_info.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <thread>
#include <vector>

std::string safe_computer_name(const std::string& raw) {
    std::string name;
    for (char c : raw) {
        if (name.size() >= max_computer_name_length) break;
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_') {
            name += c;
        } else if (c == '.' && !name.empty() && name.back() != '.') {
            name += c;
        } else {
            name += '_';
        }
    }
    // A trailing dot would let "a." + "." form ".." in a longer name; drop it.
    while (!name.empty() && name.back() == '.') name.pop_back();
    return name;
}

std::string computer_name() {
    std::vector<char> buffer(HOST_NAME_MAX + 1, '\0');
    if (gethostname(buffer.data(), buffer.size() - 1) != 0) return std::string();
    std::string raw(buffer.data());
    // The short name: a computer name is at most 15 characters.
    if (auto dot = raw.find('.'); dot != std::string::npos) raw.resize(dot);
    return safe_computer_name(raw);
}

int online_processor_count() {
    const unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : static_cast<int>(count);
}
