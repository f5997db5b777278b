enum Heads {
    A = if { true } { 1 } else if x == { 1 } { 2 } else { 3 },
    B = match loop { break 1 } { _ => 0 } + if match N { _ => 1 } < N { 1 } else { 2 },
    C = if let S { a } = s && let Some(x) = { y } { 1 } else { 2 },
    D = for S { a } in s.iter() {} ,
    E = while let x @ &S { .. } = unsafe { f() } {},
    F = if return x {} {} ,
    G = if ⟦S { a: 1 }⟧ == x { 1 } else { 2 },
    H = match 'a: { 1 } * 2 { _ => 0 },
}
