// The application object: the game derives from it and the host drives it through its
// lifecycle. Constructing one makes it the process's application.
//   1. initGLContextAttrs: before the host makes its view;
//   2. applicationDidFinishLaunching: the game sets up its view and runs its first scene;
//   3. applicationDidEnterBackground / applicationWillEnterForeground, any number of times.
#pragma once

namespace engine {

class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The process's application, or null before the start entry made one.
  static Application* getInstance();

  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;
  virtual void initGLContextAttrs() {}
};

}  // namespace engine
