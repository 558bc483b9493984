# The page's build with emscripten: the window and its run as a WebAssembly module that a page
# loads. Three variants, each a build of its own (objects with and without shared memory do not
# link together): one thread, worker threads for a cross-origin isolated page, and one thread
# without the 128-bit vector kernel for a browser that has no such instructions.
option(MCAREA_WEB_THREADS "The module samples with worker threads (needs a cross-origin isolated page)" OFF)
option(MCAREA_WASM_SIMD "The module has the 128-bit vector kernel" ON)

# The core reports its errors by exceptions: every object catches them, not only the link.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
if(MCAREA_WEB_THREADS)
  add_compile_options(-pthread)
  add_link_options(-pthread)
endif()

# The module each variant writes, by the name the page asks for.
if(MCAREA_WEB_THREADS)
  set(MCAREA_WEB_MODULE "mcarea-threads")
elseif(MCAREA_WASM_SIMD)
  set(MCAREA_WEB_MODULE "mcarea")
else()
  set(MCAREA_WEB_MODULE "mcarea-portable")
endif()

# Link options of a module that runs the window: the event loop and the error box wait for the
# user (the stack is unwound and rewound around each wait, so the page stays live), the end of
# the entry ends the runtime and tells the page the exit status, the page makes the module.
function(mcarea_web_module target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    -sEXIT_RUNTIME=1 -sMODULARIZE=1 -sEXPORT_NAME=createMcarea -sENVIRONMENT=web,worker
    -sINITIAL_MEMORY=33554432 -sALLOW_MEMORY_GROWTH=1
    "--pre-js=${PROJECT_SOURCE_DIR}/src/gui/web/widgets.js")
  if(MCAREA_WEB_THREADS)
    # One worker per core, started with the page: a run on the page's thread cannot wait for a
    # worker to be started, only hand work to one that is ready. A thread asked for beyond them
    # fails to start (the engine then samples its part on the threads it has) instead of waiting.
    target_link_options(${target} PRIVATE -sPTHREAD_POOL_SIZE=navigator.hardwareConcurrency
      -sPTHREAD_POOL_SIZE_STRICT=2
      -sDEFAULT_PTHREAD_STACK_SIZE=262144 -Wno-pthreads-mem-growth)
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/gui/web/widgets.js ${PROJECT_SOURCE_DIR}/src/platform/platform_web.js)
endfunction()

# The window program as a module named `name`, embedding the resource set `resources`. The
# browser's start (entry_web.cpp) calls the program entry, so that an error leaving it is
# reported as on the desktop.
function(mcarea_web_program target name resources)
  add_executable(${target} ${PROJECT_SOURCE_DIR}/src/entry_web.cpp)
  target_link_libraries(${target} PRIVATE mcarea_program mcarea_lesson mcarea_widgets_web
                        ${resources})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name})
  mcarea_web_module(${target})
endfunction()
