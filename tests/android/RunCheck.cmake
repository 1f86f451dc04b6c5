# Runs the Android library check in $JAVA_HOME's JVM (the target processor's, through
# binfmt when cross-built), else in the JVM found at configure time.
#   cmake -DJAVA=... -DJAR=... -DLIBDIR=... -DRUNNERDIR=... -DASSETS=... -P RunCheck.cmake
if(DEFINED ENV{JAVA_HOME} AND EXISTS "$ENV{JAVA_HOME}/bin/java")
  set(JAVA "$ENV{JAVA_HOME}/bin/java")
endif()
# From the content's folder: a launch without --assets reads it by relative names, as from
# a phone's package.
execute_process(
  WORKING_DIRECTORY ${ASSETS}
  COMMAND "${JAVA}" -Djava.library.path=${LIBDIR}:${RUNNERDIR} -cp ${JAR} com.vexelgames.vexel.check.AndroidLibraryCheck ${ASSETS}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The Android library check failed in ${JAVA} (${rc}); it needs a Java 17 runtime for the library's processor (JAVA_HOME) and SDL's offscreen video driver with OpenGL ES 2 (Mesa's EGL).")
endif()
