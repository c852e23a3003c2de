#pragma once
// Observers by notification name. Observers may be added or removed while a notification is posted.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Ref;

class NotificationCenter {
public:
    using Callback = std::function<void(Ref* object)>;

    static NotificationCenter* getInstance();
    static void destroyInstance();

    void addObserver(void* observer, const std::string& name, Callback callback);
    void removeObserver(void* observer, const std::string& name);
    void removeAllObservers(void* observer);
    void postNotification(const std::string& name, Ref* object = nullptr);

private:
    struct Observer {
        void* owner;
        std::string name;
        Callback callback;
        bool removed;
    };
    std::vector<Observer> m_observers;
    int m_posting = 0;
    void compact();
};

} // namespace eng
