// The Gradle scripts of android/ cannot run here (no Android plugin): Groovy's own parser
// checks at least that each one is a well-formed script.
//   groovy ParseGradle.groovy FILE...
import org.codehaus.groovy.control.CompilationFailedException
import org.codehaus.groovy.control.CompilationUnit
import org.codehaus.groovy.control.Phases

int bad = 0
args.each { path ->
    def unit = new CompilationUnit()
    unit.addSource(new File(path))
    try {
        unit.compile(Phases.CONVERSION)
    } catch (CompilationFailedException e) {
        bad++
        System.err.println(e.message)
    }
}
println "gradle scripts: ${args.length - bad} passed, ${bad} failed"
System.exit(bad == 0 ? 0 : 1)
