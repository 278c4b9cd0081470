# Whether a test whose tools are missing fails the configuration instead of being left out:
# always in CI, decided anew at every configure, so that a build folder first configured
# elsewhere follows CI as soon as it runs there; elsewhere when -DMUREK_REQUIRE_ALL_TESTS=ON
# asks for it.
function(murek_require_all_tests result)
  if(DEFINED ENV{CI} AND NOT "$ENV{CI}" MATCHES "^(|0|[Ff][Aa][Ll][Ss][Ee])$")
    set(${result} ON PARENT_SCOPE)
  elseif(MUREK_REQUIRE_ALL_TESTS)
    set(${result} ON PARENT_SCOPE)
  else()
    set(${result} OFF PARENT_SCOPE)
  endif()
endfunction()
