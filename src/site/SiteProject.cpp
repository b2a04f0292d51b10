#include "site/SiteProject.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace wabrin {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Larger than any site project a person or script writes; keeps a stray file from
// being read whole.
constexpr std::size_t kMaxProjectBytes = 16 * 1024 * 1024;

// The reason a value is refused, with where it sits ("floors[1].name").
struct Refused {
    std::string reason;
};

const Json& Member(const Json& object, const char* key, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end())
        throw Refused{where + (where.empty() ? "" : ".") + key + " is missing"};
    return *it;
}

std::string Text(const Json& value, const std::string& where) {
    if (!value.is_string())
        throw Refused{where + " must be a string"};
    return value.get<std::string>();
}

const Json& Object(const Json& value, const std::string& where) {
    if (!value.is_object())
        throw Refused{(where.empty() ? "the file" : where) + " must be a JSON object"};
    return value;
}

const Json& Array(const Json& value, const std::string& where) {
    if (!value.is_array())
        throw Refused{where + " must be a list"};
    return value;
}

// Text that is not UTF-8 (set by a caller, never read from a file) is written with
// replacement characters rather than refused.
std::string Dump(const Json& value, int indent) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// The members of object other than the known keys, as a JSON object text.
std::string OtherKeys(const Json& object, std::initializer_list<const char*> known) {
    Json other = Json::object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool bKnown = false;
        for (const char* key : known)
            bKnown = bKnown || it.key() == key;
        if (!bKnown)
            other[it.key()] = it.value();
    }
    return other.empty() ? std::string() : Dump(other, -1);
}

void AddOtherKeys(Json& object, const std::string& otherKeys) {
    if (otherKeys.empty())
        return;
    const Json other = Json::parse(otherKeys, nullptr, false);
    if (!other.is_object())
        return;
    for (auto it = other.begin(); it != other.end(); ++it)
        if (!object.contains(it.key()))
            object[it.key()] = it.value();
}

SiteSurvey ParseSurvey(const Json& value, const std::string& where) {
    Object(value, where);
    SiteSurvey survey;
    survey.path = Text(Member(value, "path", where), where + ".path");
    if (value.contains("label"))
        survey.label = Text(value["label"], where + ".label");
    survey.otherKeys = OtherKeys(value, {"path", "label"});
    return survey;
}

SiteFloor ParseFloor(const Json& value, const std::string& where) {
    Object(value, where);
    SiteFloor floor;
    floor.name = Text(Member(value, "name", where), where + ".name");
    floor.projection = Text(Member(value, "projection", where), where + ".projection");
    if (value.contains("plan"))
        floor.plan = Text(value["plan"], where + ".plan");
    if (value.contains("metresPerPixel") && !value["metresPerPixel"].is_null()) {
        const Json& scale = value["metresPerPixel"];
        const double mpp = scale.is_number() ? scale.get<double>() : -1;
        if (!std::isfinite(mpp) || mpp <= 0)
            throw Refused{where + ".metresPerPixel must be a number above 0"};
        floor.metresPerPixel = mpp;
    }
    if (value.contains("surveys")) {
        const Json& surveys = Array(value["surveys"], where + ".surveys");
        for (std::size_t i = 0; i < surveys.size(); ++i)
            floor.surveys.push_back(
                ParseSurvey(surveys[i], where + ".surveys[" + std::to_string(i) + "]"));
    }
    floor.otherKeys = OtherKeys(value, {"name", "projection", "plan", "metresPerPixel", "surveys"});
    return floor;
}

SiteProject ParseProject(const Json& root) {
    Object(root, "");
    const Json& version = Member(root, "version", "");
    if (!version.is_number_integer() || version.get<std::int64_t>() < 1)
        throw Refused{"version must be a whole number from 1"};
    if (version.get<std::int64_t>() > kSiteProjectVersion)
        throw Refused{"it is a site project of version " + version.dump() +
                      ", written by a newer Wabrin; this one reads version " +
                      std::to_string(kSiteProjectVersion)};
    SiteProject project;
    project.version = static_cast<int>(version.get<std::int64_t>());
    project.name = Text(Member(root, "name", ""), "name");
    const Json& floors = Array(Member(root, "floors", ""), "floors");
    for (std::size_t i = 0; i < floors.size(); ++i)
        project.floors.push_back(ParseFloor(floors[i], "floors[" + std::to_string(i) + "]"));
    project.otherKeys = OtherKeys(root, {"version", "name", "floors"});
    return project;
}

// "line 3, column 7" for a byte offset (counted from 1, as the parser reports it).
std::string Position(std::string_view text, std::size_t byte) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

Status WriteAll(int fd, const std::string& text, const std::string& path) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return SystemFailure("write", path, n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    return {};
}

} // namespace

Result<SiteProject> ParseSiteProject(std::string_view text, const std::string& subject) {
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        return Refusal("read", subject, "not valid JSON (" + Position(text, e.byte) + ")");
    } catch (const Json::exception& e) {
        return Refusal("read", subject, "not valid JSON");
    }
    try {
        return ParseProject(root);
    } catch (const Refused& refused) {
        return Refusal("read", subject, refused.reason);
    } catch (const Json::exception&) {
        return Refusal("read", subject, "an unexpected value");
    }
}

Result<SiteProject> ReadSiteProject(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return SystemFailure("open", path, errno);
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return SystemFailure("read", path, err);
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > kMaxProjectBytes) {
            ::close(fd);
            return Refusal("read", path, "too large for a site project");
        }
    }
    ::close(fd);
    return ParseSiteProject(text, path);
}

std::string SiteProjectText(const SiteProject& project) {
    Json root = Json::object();
    root["version"] = project.version;
    root["name"] = project.name;
    Json floors = Json::array();
    for (const SiteFloor& floor : project.floors) {
        Json f = Json::object();
        f["name"] = floor.name;
        f["projection"] = floor.projection;
        if (!floor.plan.empty())
            f["plan"] = floor.plan;
        if (floor.metresPerPixel)
            f["metresPerPixel"] = *floor.metresPerPixel;
        Json surveys = Json::array();
        for (const SiteSurvey& survey : floor.surveys) {
            Json s = Json::object();
            s["path"] = survey.path;
            s["label"] = survey.label;
            AddOtherKeys(s, survey.otherKeys);
            surveys.push_back(std::move(s));
        }
        f["surveys"] = std::move(surveys);
        AddOtherKeys(f, floor.otherKeys);
        floors.push_back(std::move(f));
    }
    root["floors"] = std::move(floors);
    AddOtherKeys(root, project.otherKeys);
    return Dump(root, 2) + "\n";
}

Status WriteSiteProject(const std::string& path, const SiteProject& project) {
    const std::string text = SiteProjectText(project);
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string temp =
        (folder / ("." + target.filename().string() + "." + std::to_string(::getpid()) + ".tmp"))
            .string();
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return SystemFailure("create", temp, errno);
    Status status = WriteAll(fd, text, temp);
    if (status && ::fsync(fd) < 0)
        status = SystemFailure("write", temp, errno);
    if (::close(fd) < 0 && status)
        status = SystemFailure("write", temp, errno);
    if (status && ::rename(temp.c_str(), path.c_str()) < 0)
        status = SystemFailure("replace", path, errno);
    if (!status) {
        ::unlink(temp.c_str());
        return status;
    }
    // The rename itself is durable only once the folder is flushed.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

const SiteSurvey* MappedSurvey(const SiteFloor& floor) {
    for (const SiteSurvey& s : floor.surveys)
        if (s.label == "after")
            return &s;
    return floor.surveys.empty() ? nullptr : &floor.surveys.back();
}

std::string ResolveSitePath(const std::string& projectPath, const std::string& path) {
    const fs::path p(path);
    if (p.is_absolute() || path.empty())
        return path;
    return (fs::path(projectPath).parent_path() / p).lexically_normal().string();
}

std::string RelativeSitePath(const std::string& projectPath, const std::string& target) {
    const fs::path base = fs::absolute(fs::path(projectPath)).parent_path();
    const fs::path relative = fs::absolute(fs::path(target)).lexically_relative(base);
    return relative.empty() ? target : relative.string();
}

} // namespace wabrin
