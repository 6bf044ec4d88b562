#pragma once
// Assets under the assets/ folder, loaded once by type and path. Modules register a loader for
// each type they own (clips, sounds, textures) and a FieldCodec for the handle type.
#include <any>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

namespace td {

class Assets {
public:
    explicit Assets(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }
    // The file of a relative asset path; refuses paths that leave the assets folder, as text
    // ("..", absolute) or once resolved (a link that leads elsewhere). *why says what is wrong.
    std::optional<std::filesystem::path> file(const std::string& rel,
                                              std::string* why = nullptr) const;

    // A loader reads the file of `rel` and returns the asset or sets *error.
    template <class T>
    using Loader =
        std::function<std::shared_ptr<T>(Assets&, const std::string& rel, std::string* error)>;

    template <class T>
    void set_loader(Loader<T> fn) {
        loaders_[typeid(T)] = [fn = std::move(fn)](Assets& a, const std::string& rel,
                                                   std::string* err) -> std::shared_ptr<void> {
            return fn(a, rel, err);
        };
    }

    // The asset at `rel`, loaded on first use; null with *error set when it cannot be had.
    template <class T>
    std::shared_ptr<T> get(const std::string& rel, std::string* error = nullptr) {
        return std::static_pointer_cast<T>(get_any(typeid(T), rel, error));
    }

    // Resources loaded by name (such as the texture "handle"): resources.json maps names to paths.
    std::string resource_path(const std::string& name) const;
    template <class T>
    std::shared_ptr<T> resource(const std::string& name, std::string* error = nullptr) {
        std::string rel = resource_path(name);
        if (rel.empty()) {
            if (error)
                *error = "no resource named '" + name + "'" +
                         (resources_error_.empty() ? "" : " (" + resources_error_ + ")");
            return nullptr;
        }
        return get<T>(rel, error);
    }

private:
    std::shared_ptr<void> get_any(std::type_index t, const std::string& rel, std::string* error);
    std::filesystem::path root_;
    std::map<std::type_index,
             std::function<std::shared_ptr<void>(Assets&, const std::string&, std::string*)>>
        loaders_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache_;
    mutable std::map<std::string, std::string> resources_;
    mutable bool resources_loaded_ = false;
    mutable std::string resources_error_;  // why resources.json could not be read
};

}  // namespace td
